#!/usr/bin/env bash
# Runs of ./run.sh view side by side: three saves and a listing at once, each
# to its end and right (compared with unzip); and a viewer whose programs are
# ended from outside in the middle of a save, which must not report success.
# Each run starts its own display, as on a machine without one. Prints one
# line per check and exits non-zero when any failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=${BUILD_ROOT:-$top/build}
work=$(mktemp -d "${TMPDIR:-/tmp}/vovav-side.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset DISPLAY
failed=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi
}

python3 - "$work" <<'PY'
import os, sys, zipfile
w = sys.argv[1]
with zipfile.ZipFile(os.path.join(w, 'small.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(1200):
        z.writestr('d%d/f%04d.txt' % (i % 5, i), ('line %d\n' % i) * (i % 50 + 1))
with zipfile.ZipFile(os.path.join(w, 'big.zip'), 'w', zipfile.ZIP_STORED) as z:
    for i in range(3000):
        z.writestr('f%04d.bin' % i, os.urandom(32768))
PY
(cd "$work" && mkdir by-unzip && cd by-unzip && unzip -q ../small.zip)

for n in 1 2 3; do
  (bash "$top/run.sh" view "$work/small.zip" --save-all "$work/out$n" >"$work/run$n.log" 2>&1
   echo $? >"$work/rc$n") &
done
(bash "$top/run.sh" view "$work/small.zip" --list >"$work/list.txt" 2>"$work/list.log"; echo $? >"$work/rc4") &
wait
for n in 1 2 3; do
  check "save $n side by side exits 0" '[ "$(cat "$work/rc$n")" = 0 ]'
  check "save $n side by side is whole" 'diff -r "$work/by-unzip" "$work/out$n" >"$work/diff$n.txt" 2>&1'
done
check "listing side by side exits 0" '[ "$(cat "$work/rc4")" = 0 ]'
check "listing side by side lists every entry" '[ "$(grep -c . "$work/list.txt")" = 1200 ]'

# The programs of the run's own prefix are ended while it saves: the viewer
# never finishes, and the run says so in its exit status.
prefix="$root/side-test-prefix"
(VIEW_WINEPREFIX=$prefix bash "$top/run.sh" view "$work/big.zip" --save-all "$work/out5" >"$work/run5.log" 2>&1
 echo $? >"$work/rc5") &
for _ in $(seq 600); do
  [ "$(find "$work/out5" -type f 2>/dev/null | wc -l)" -ge 100 ] && break
  sleep 0.2
done
WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
wait
saved=$(find "$work/out5" -type f | wc -l)
check "a viewer ended midway ($saved of 3000 saved) does not exit 0" '[ "$(cat "$work/rc5")" != 0 ] && [ "$saved" -lt 3000 ]'
check "a viewer ended midway says so" 'grep -q "ended before it finished" "$work/run5.log"'
if [ "$failed" != 0 ]; then
  for f in "$work"/run*.log "$work"/list.log; do echo "--- $f"; tail -5 "$f"; done
fi
exit "$failed"
