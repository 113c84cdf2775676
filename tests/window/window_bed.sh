# What the window checks share, sourced by each after it has set bin and work:
# a clean work folder, fail, until_true, and openbox and the viewer started on
# the display and stopped again when the check ends.
rm -rf "$work"
mkdir -p "$work"

openbox_pid=""
viewer_pid=""
app_key='HKCU\Software\Wine\AppDefaults\viewer.exe\X11 Driver'
cleanup() {
  if [ -n "$viewer_pid" ] && kill -0 "$viewer_pid" 2>/dev/null; then
    kill "$viewer_pid" 2>/dev/null
    wait "$viewer_pid" 2>/dev/null
  fi
  wine reg delete "$app_key" /v Managed /f >/dev/null 2>&1
  if [ -n "$openbox_pid" ]; then
    kill "$openbox_pid" 2>/dev/null
    wait "$openbox_pid" 2>/dev/null
  fi
}
trap cleanup EXIT
fail() {
  echo "FAIL $*"
  exit 1
}

# until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
until_true() {
  local tenths=$(($1 * 10))
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Starts openbox and lets the window manager place the viewer's windows.
start_openbox() {
  openbox --sm-disable >"$work/openbox.txt" 2>&1 &
  openbox_pid=$!
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  until_true 20 wm_running || fail "openbox did not start"
  wine reg add "$app_key" /v Managed /d Y /f >/dev/null 2>&1
}

# start_viewer ARCHIVE [OPTION...]: the viewer on ARCHIVE in the background,
# its output in $work/viewer.txt.
start_viewer() {
  local archive=$1
  shift
  (cd "$work" && exec wine "$bin/viewer.exe" "$(winepath -w "$archive")" "$@") >"$work/viewer.txt" 2>&1 &
  viewer_pid=$!
}

# shot NAME: the viewer's window ($frame) as 8-bit grey bytes, $work/NAME.pgm.
# The checks' Python reads such pictures with grey_picture.read.
shot() { import -window "$frame" -colorspace gray -depth 8 "$work/$1.pgm" 2>/dev/null; }
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"
