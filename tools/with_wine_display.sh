#!/usr/bin/env bash
# Runs a command with the project's Wine prefix and an Xvfb display of its own
# (or the caller's display when one is usable), and stops what it started.
#   tools/with_wine_display.sh COMMAND [ARGS...]
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${BUILD_ROOT:-$top/build}
export WINEPREFIX=${WINEPREFIX:-$root/wineprefix}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=""
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  display_num=$((100 + RANDOM % 800))
  while [ -e "/tmp/.X${display_num}-lock" ]; do display_num=$((display_num + 1)); done
  Xvfb ":$display_num" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display_num"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display_num" ] && break; sleep 0.1; done
fi
cleanup() {
  wineserver -k >/dev/null 2>&1
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" >/dev/null 2>&1; wait "$xvfb_pid" 2>/dev/null; fi
}
trap cleanup EXIT
bash "$top/tools/wine_prefix.sh" >/dev/null 2>&1
"$@"
