#!/usr/bin/env bash
# The scroll bars after an archive is read in the viewer's real window under a
# window manager: the bars are drawn once per message while the engine sets
# them, so after the read the vertical bar must be on the screen, take a click
# in its track (the list shows later lines) and show its thumb moved; and the
# folder tree, filled a few thousand folders at a time, must take the same
# click in its own bar.
#   tests/window/scroll_after_read.sh BIN_DIR WORK_DIR
# Needs DISPLAY (a display without a window manager: openbox is started on it
# and stopped again) and a prepared WINEPREFIX. Prints "ok ..." or "FAIL ...".
set -uo pipefail
bin=$1
work=$2
source "$(dirname "$0")/window_bed.sh"

# More folders than one refresh of the tree takes, in the reverse of name
# order, each with one file: the list and the tree both outgrow the window.
python3 - "$work/folders.zip" <<'PY' || fail "the archive could not be made"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for i in reversed(range(9000)):
        z.writestr("f%05d/a.txt" % i, "x")
PY

start_openbox

start_viewer "$work/folders.zip" --timing
read_done() { grep -q 'archive read with its tree' "$work/viewer.txt"; }
until_true 60 read_done || fail "the viewer never said the archive was read"
frame=""
find_frame() { frame=$(xdotool search --name '^Archive Viewer - folders\.zip$' 2>/dev/null | head -1); [ -n "$frame" ]; }
until_true 20 find_frame || fail "the viewer's window did not appear"
eval "$(xdotool getwindowgeometry --shell "$frame")"
# Let the last drawing reach the screen.
sleep 1

# changed A B X0 X1 Y0 Y1: whether the two pictures differ inside the box
# (fractions of the width and height).
changed() {
  python3 - "$work/$1.pgm" "$work/$2.pgm" "$3" "$4" "$5" "$6" <<'PY'
import sys
from grey_picture import read
w, h, a = read(sys.argv[1])
w2, h2, b = read(sys.argv[2])
x0, x1, y0, y1 = (float(v) for v in sys.argv[3:7])
if (w, h) != (w2, h2): sys.exit(0)
diff = sum(1 for y in range(int(y0 * h), int(y1 * h)) for x in range(int(x0 * w), int(x1 * w))
           if abs(a[y * w + x] - b[y * w + x]) > 40)
sys.exit(0 if diff > 20 else 1)
PY
}
shot before || fail "the window could not be captured"

# The list's vertical bar runs down the window's right edge: a click low in
# its track shows the next page.
xdotool mousemove --window "$frame" $((WIDTH - 8)) $((HEIGHT * 3 / 4)) click 1
sleep 1
shot list || fail "the window could not be captured"
changed before list 0.45 0.9 0.25 0.85 || fail "a click in the list's scroll bar did not show later lines"
changed before list 0.96 1.0 0.15 0.9 || fail "the list's scroll bar was not drawn again after the click"

# The tree's own bar, at the right edge of the pane (260 pixels wide).
xdotool mousemove --window "$frame" 250 $((HEIGHT * 3 / 4)) click 1
sleep 1
shot tree || fail "the window could not be captured"
changed list tree 0.0 0.2 0.25 0.85 || fail "a click in the tree's scroll bar did not show later folders"
kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended"
echo "ok the scroll bars of the list and the tree are drawn and take clicks after a read in the window"
