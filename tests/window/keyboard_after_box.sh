#!/usr/bin/env bash
# The keyboard after a message box, in the viewer's real window under a window
# manager: an entry that cannot be opened brings up the engine's error box over
# the progress dialog; once the box is closed (the command ends with it), the X
# input focus must be in the viewer's window, and the Down key must move the
# caret, without a click.
#   tests/window/keyboard_after_box.sh BIN_DIR WORK_DIR
# Needs DISPLAY (a display without a window manager: openbox is started on it
# and stopped again) and a prepared WINEPREFIX. Prints "ok ..." or "FAIL ...".
set -uo pipefail
bin=$1
work=$2
source "$(dirname "$0")/window_bed.sh"

# An archive whose every entry has damaged compressed data.
python3 - "$work/damaged.zip" <<'PY' || fail "the archive could not be made"
import sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name in ("alpha.txt", "beta.txt", "gamma.txt"):
        z.writestr(name, ("a line of %s\n" % name) * 200)
data = bytearray(open(path, "rb").read())
at = 0
while (at := data.find(b"PK\x03\x04", at)) >= 0:
    name_len = int.from_bytes(data[at + 26:at + 28], "little")
    extra_len = int.from_bytes(data[at + 28:at + 30], "little")
    size = int.from_bytes(data[at + 18:at + 22], "little")
    start = at + 30 + name_len + extra_len
    for i in range(start + 2, start + size - 2):
        data[i] ^= 0x5A
    at = start + size
open(path, "wb").write(data)
PY

start_openbox

start_viewer "$work/damaged.zip"
frame=""
find_frame() { frame=$(xdotool search --name '^Archive Viewer - damaged\.zip$' 2>/dev/null | head -1); [ -n "$frame" ]; }
until_true 60 find_frame || fail "the viewer's window did not appear"
focus_is_frame() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$frame" ]; }
until_true 20 focus_is_frame || fail "the viewer's window never had the keyboard"

# The first line of the list, in the window's own picture, that is drawn as
# selected: a dark band across most of the window's width.
selected_row() {
  shot shot || return 1
  python3 - "$work/shot.pgm" <<'PY'
import sys
from grey_picture import read
width, height, pixels = read(sys.argv[1])
for y in range(height):
    row = pixels[y * width:(y + 1) * width]
    if sum(1 for v in row if v < 64) > width * 0.4:
        print(y); break
else:
    print(-1)
PY
}

xdotool key Home
first=""
first_selected() { first=$(selected_row); [ -n "$first" ] && [ "$first" -ge 0 ]; }
until_true 10 first_selected || fail "Home selected no line"

# Enter opens the line: the damaged entry fails with the engine's box.
xdotool key Return
box=""
find_box() { box=$(xdotool search --name '^Archive Viewer$' 2>/dev/null | head -1); [ -n "$box" ]; }
until_true 30 find_box || fail "no message box came up"
focus_is_box() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ]; }
until_true 10 focus_is_box || fail "the message box did not get the keyboard"
xdotool key Return
box_gone() { ! xdotool search --name '^Archive Viewer$' >/dev/null 2>&1; }
until_true 10 box_gone || fail "the message box did not close"

if ! until_true 10 focus_is_frame; then
  focus=$(xdotool getwindowfocus 2>/dev/null)
  fail "after the box the keyboard is in window $focus ($(xdotool getwindowname "$focus" 2>/dev/null)), not the viewer's"
fi
xdotool key Down
moved() { local r; r=$(selected_row); [ -n "$r" ] && [ "$r" -gt "$first" ]; }
until_true 10 moved || fail "Down did not move the caret after the box"
echo "ok the keyboard is in the list after a message box under a window manager"
