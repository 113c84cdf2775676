#!/usr/bin/env bash
# ./run.sh view [ARCHIVE] [options]: sets up, builds and runs the viewer program
# under Wine. Without ARCHIVE the demo archive is shown. Options:
#   --sort internal|name|size|date   order of the list
#   --demo-entries N                 entries of the demo archive
#   --screenshot FILE.png            the viewer window, once the list is read and painted
#   --list                           every entry as tab-separated text on stdout
#   --print-preview DIR              every page of the list as DIR/page-NNN.png
#   --save-all DIR                   every entry saved under DIR (existing files kept)
#   --open NAME                      opens entry NAME; prints its name, file and size
#   --properties NAME                every field of entry NAME, one a line
#   --tree                           the folder tree: each folder's path, files and parts
#   --folder PATH [--part N]         the actions above take the files of one folder (part N)
#   --drop ARCHIVE                   ARCHIVE is dropped on the window before the actions
#   --enter NAME [--back]            archive entry NAME is opened in the viewer before the actions (and left)
#   --find TEXT                      the actions above take every file whose path holds TEXT
# With any of --screenshot ... --properties the viewer runs them and exits. Paths are Unix paths.
# Without a usable $DISPLAY an Xvfb display of its own is started (and stopped);
# with no scripted option there, a screenshot is taken instead of waiting forever.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${BUILD_ROOT:-$top/build}

for a in "$@"; do
  case "$a" in
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  esac
done

# Each run has a prefix to itself while it runs, so that ending what it started
# (wineserver -k below) never ends another run's programs: the first of
# viewprefix, viewprefix-2, ... that no other run holds, made on first use and
# kept. The lock is held on descriptor 9, which no program started here keeps
# (9>&-), so it goes with this script. A prefix named by VIEW_WINEPREFIX is
# waited for while another run holds it.
exec 9>&-
if [ -n "${VIEW_WINEPREFIX:-}" ]; then
  export WINEPREFIX=$VIEW_WINEPREFIX
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
else
  unset WINEPREFIX
  mkdir -p "$root"
  for n in $(seq 1 64); do
    candidate=$root/viewprefix
    [ "$n" = 1 ] || candidate=$root/viewprefix-$n
    exec 9>"$candidate.lock"
    if flock -n 9; then export WINEPREFIX=$candidate; break; fi
    exec 9>&-
  done
  [ -n "${WINEPREFIX:-}" ] || { echo "view: 64 runs hold every prefix" >&2; exit 1; }
fi
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d "${TMPDIR:-/tmp}/vovav-view.XXXXXX")
xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" >/dev/null 2>&1 || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

usable_display() {
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xdpyinfo >/dev/null 2>&1; then xdpyinfo >/dev/null 2>&1; return; fi
  if command -v xset >/dev/null 2>&1; then xset q >/dev/null 2>&1; return; fi
  local n=${DISPLAY#*:}
  n=${n%%.*}
  [ -S "/tmp/.X11-unix/X$n" ]
}

# A display of its own starts first, so that it comes up while the set-up and
# the build are checked; without Xvfb yet, once the bootstrap has installed it.
own_display=0
start_own_display() {
  display_num=$((100 + RANDOM % 800))
  while [ -e "/tmp/.X${display_num}-lock" ]; do display_num=$((display_num + 1)); done
  Xvfb ":$display_num" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.txt" 2>&1 9>&- &
  xvfb_pid=$!
  export DISPLAY=":$display_num"
  own_display=1
}
if ! usable_display && command -v Xvfb >/dev/null 2>&1; then start_own_display; fi

# Set-up and build (the Windows binaries the viewer runs with); their output
# goes to stderr so that --list's text is clean.
bash "$top/tools/bootstrap.sh" >&2
bash "$top/tools/build.sh" viewer >&2
bin="$root/win/bin"
[ -x "$bin/viewer.exe" ] || { echo "view: $bin/viewer.exe was not built" >&2; exit 1; }

if [ "$own_display" = 0 ] && ! usable_display; then start_own_display; fi
if [ "$own_display" = 1 ]; then
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display_num" ] && break; sleep 0.05; done
fi

bash "$top/tools/wine_prefix.sh" >"$work/wineprefix.txt" 2>&1 9>&- || {
  echo "view: the Wine prefix could not be prepared:" >&2
  cat "$work/wineprefix.txt" >&2
  exit 1
}

# On a display of its own there is no window manager: the viewer's windows are
# then drawn and placed by Wine itself (as the prepared prefix has it), which
# also spares every dialog the wait for a window manager that never answers. On
# the user's display the window manager frames the viewer's windows.
x11_key='HKCU\Software\Wine\AppDefaults\viewer.exe\X11 Driver'
managed=Y
[ "$own_display" = 1 ] && managed=N
# The value is set only when it changes: starting Wine for it costs a second.
set_value=$(awk -v key='[Software\\\\Wine\\\\AppDefaults\\\\viewer.exe\\\\X11 Driver]' '
  index($0, "[") == 1 { inside = index($0, key) == 1; next }
  inside && index($0, "\"Managed\"=") == 1 { print substr($0, 11) }' "$WINEPREFIX/user.reg" 2>/dev/null || true)
if [ "$set_value" != "\"$managed\"" ]; then
  wine reg add "$x11_key" /v Managed /d "$managed" /f >/dev/null 2>&1 9>&- || true
fi

# The Windows form of a Unix path. Drive Z: is the Unix root in a prefix as Wine
# makes it, so the path is formed here without starting Wine for winepath;
# paths inside the prefix (its C: drive) and other mappings still ask it.
z_drive=$(readlink "$WINEPREFIX/dosdevices/z:" 2>/dev/null || true)
winpath() {
  local path
  path=$(realpath -m "$1")
  case "$path" in
    "$WINEPREFIX"|"$WINEPREFIX"/*) ;;
    /*) if [ "$z_drive" = / ]; then printf 'Z:%s\n' "${path//\//\\}"; return; fi ;;
  esac
  winepath -w "$path" 2>/dev/null 9>&-
}

args=()
scripted=0
shot_png=""
shot_bmp="$work/screenshot.bmp"
preview_dir=""
need() { [ $# -ge 2 ] || { echo "view: $1 needs a value" >&2; exit 2; }; }
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshot)
      need "$@"; shot_png=$2; scripted=1
      args+=(--screenshot "$(winpath "$shot_bmp")"); shift 2 ;;
    --print-preview)
      need "$@"; preview_dir=$2; scripted=1
      mkdir -p "$preview_dir"
      rm -f "$preview_dir"/page-*.bmp
      args+=(--print-preview "$(winpath "$preview_dir")"); shift 2 ;;
    --save-all)
      need "$@"; scripted=1
      mkdir -p "$2"
      args+=(--save-all "$(winpath "$2")"); shift 2 ;;
    --open|--properties|--enter)
      need "$@"; scripted=1; args+=("$1" "$2"); shift 2 ;;
    --drop)
      need "$@"; args+=(--drop "$(winpath "$2")"); shift 2 ;;
    --tree)
      scripted=1; args+=("$1"); shift ;;
    --back)
      args+=("$1"); shift ;;
    --sort|--demo-entries|--folder|--part|--find)
      need "$@"; args+=("$1" "$2"); shift 2 ;;
    --list)
      scripted=1; args+=("$1"); shift ;;
    -*)
      args+=("$1"); shift ;;
    *)
      [ -e "$1" ] || { echo "view: no such file: $1" >&2; exit 2; }
      args+=("$(winpath "$1")"); shift ;;
  esac
done

if [ "$own_display" = 1 ] && [ "$scripted" = 0 ]; then
  shot_png="$root/view-screenshot.png"
  args+=(--screenshot "$(winpath "$shot_bmp")")
  echo "view: no display to show the viewer on; taking a screenshot into $shot_png" >&2
fi

# Wine's note about the volume label of its Unix root drive is no news for the user.
quiet() { grep -v --line-buffered 'FS volume label and serial are not available' >&2 || true; }
# The viewer writes its exit code into this file as its last act: an exit
# status of 0 without it means that the viewer was ended from outside.
status_file="$work/viewer-status"
VOVAV_VIEWER_STATUS=$(winpath "$status_file")
export VOVAV_VIEWER_STATUS
rc=0
if [ "$scripted" = 1 ] || [ -n "$shot_png" ]; then
  timeout 900 wine "$bin/viewer.exe" "${args[@]}" 2> >(quiet) 9>&- || rc=$?
else
  wine "$bin/viewer.exe" "${args[@]}" 2> >(quiet) 9>&- || rc=$?
fi
if [ "$rc" = 0 ] && [ "$(cat "$status_file" 2>/dev/null)" != 0 ]; then
  echo "view: the viewer was ended before it finished (killed, or it crashed)" >&2
  rc=1
fi

if [ -n "$shot_png" ] && [ -f "$shot_bmp" ]; then
  mkdir -p "$(dirname "$shot_png")"
  convert "$shot_bmp" "$shot_png" && echo "view: screenshot in $shot_png" >&2
fi
if [ -n "$preview_dir" ]; then
  for page in "$preview_dir"/page-*.bmp; do
    [ -f "$page" ] || continue
    convert "$page" "${page%.bmp}.png" && rm -f "$page"
  done
fi
exit "$rc"
