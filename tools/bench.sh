#!/usr/bin/env bash
# Benchmarks (speed and memory; nothing here passes or fails):
#   1. listing of a 32,767-entry section in each sort order against a bare sorted
#      owner-drawn list box, measured in the same process;
#   2. the viewer on real archives against the everyday tools, whole processes,
#      medians of paired runs (the viewer and its peers one after the other in
#      each run): --list of a 30,000-entry ZIP against 7z l, bsdtar -tf and
#      zipinfo -1 and against the viewer's own start-up; --save-all of a tree of
#      real-sized files (as ZIP against unzip and against the floor of a bare
#      program writing the same tree; as tar.gz against tar -x, against the
#      ZIP row, and against the ZIP row plus one decompression of the stream by
#      a bare program), of 30,000 small files (with the floor of a bare program
#      writing the same files), of 10,000 files in one directory and of 16 entries of
#      16 MiB; the time from the viewer's start to the first entries reaching
#      the engine on a 50,000-entry ZIP; opening a folder of 10,000 entries in a
#      100,000-entry ZIP against opening a 10,000-entry ZIP, and the folder
#      index's memory;
#   3. ./run.sh view with nothing to build: the time until the viewer starts.
#   4. in the window, the time from a 100,000-entry archive's open to "Archive
#      read" with its tree, against the scripted read (in folders of 10,000
#      files, and 100,000 folders of one), the longest the input waited, and
#      how much of the window's time went into drawing it (which the scripted
#      read, with nothing on the screen, does not do), and the floor: the
#      scripted read plus what having the window on the screen costs (a
#      one-file archive read in the window less its scripted read).
#   ./run.sh bench [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${BUILD_ROOT:-$top/build}
runs=${1:-3}
bash "$top/tools/bootstrap.sh" >/dev/null
BUILD_ROOT=$root bash "$top/tools/build.sh" >/dev/null
echo "machine: $(nproc) cores, $(wine --version)"

archives="$root/bench-archives"
python3 "$top/tools/make_bench_archives.py" "$archives" 256

cat >"$root/bench-inner.sh" <<'INNER'
set -euo pipefail
bin=$1 archives=$2 runs=$3 work=$4 top=$5 root=$6
cd "$bin"
echo
echo "== listing benchmark"
wine bench_list.exe "$runs"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
win() { winepath -w "$1" 2>/dev/null; }
ratio() { echo "$1 / $2" | bc -l; }

wine viewer.exe --help >/dev/null 2>&1 || true   # warm the prefix

# paired COMMAND... -- COMMAND...: medians of both sides over $runs paired runs,
# in $pa and $pb; the functions named in $prepare_a and $prepare_b (if any) run
# before their side in each run.
prepare_a="" prepare_b=""
paired() {
  local a=() b=()
  while [ "$1" != "--" ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  local ta=() tb=()
  for i in $(seq "$runs"); do
    if [ -n "$prepare_a" ]; then $prepare_a; fi
    ta+=("$(seconds "${a[@]}")")
    if [ -n "$prepare_b" ]; then $prepare_b; fi
    tb+=("$(seconds "${b[@]}")")
  done
  pa=$(printf '%s\n' "${ta[@]}" | median)
  pb=$(printf '%s\n' "${tb[@]}" | median)
}

zip30=$archives/entries-30000.zip
echo
echo "== --list of a 30,000-entry ZIP in internal order, whole processes, $runs paired runs"
paired wine viewer.exe "$(win "$zip30")" --list -- 7z l "$zip30"
printf "viewer %.3f s, 7z l %.3f s, ratio %.2f\n" "$pa" "$pb" "$(ratio "$pa" "$pb")"
paired wine viewer.exe "$(win "$zip30")" --list -- zipinfo -1 "$zip30"
printf "viewer %.3f s, zipinfo -1 %.3f s, ratio %.2f\n" "$pa" "$pb" "$(ratio "$pa" "$pb")"
paired wine viewer.exe "$(win "$zip30")" --sort name --list -- wine viewer.exe --help
printf "viewer in name order %.3f s; the viewer's start-up alone (--help) %.3f s\n" "$pa" "$pb"
startup=$pb
paired wine viewer.exe "$(win "$zip30")" --list -- wine viewer.exe "$(win "$archives/entries-1.zip")" --list
printf "viewer %.3f s; the viewer's start-up with its window, on a one-entry ZIP %.3f s\n" "$pa" "$pb"
startup_window=$pb
paired wine viewer.exe "$(win "$zip30")" --list -- bsdtar -tf "$zip30"
printf "viewer %.3f s, bsdtar -tf %.3f s, ratio %.2f; start-up + 1.5 x bsdtar -tf %.3f s (with the window %.3f s), the viewer past its start-up %.2f x bsdtar -tf (past the one-entry run %.2f x)\n" \
  "$pa" "$pb" "$(ratio "$pa" "$pb")" "$(echo "$startup + 1.5 * $pb" | bc -l)" "$(echo "$startup_window + 1.5 * $pb" | bc -l)" \
  "$(ratio "($pa - $startup)" "$pb")" "$(ratio "($pa - $startup_window)" "$pb")"
bsdtar_list=$pb
paired wine viewer.exe "$(win "$zip30")" --list -- wine bench_list_floor.exe 30000
printf "viewer %.3f s; floor: a bare program filling the same hidden sorted owner-drawn list box with 30,000 lines, reading them back and writing a line each %.3f s, past the start-up %.2f x bsdtar -tf\n" \
  "$pa" "$pb" "$(ratio "($pb - $startup)" "$bsdtar_list")"

# save NAME ARCHIVE PEER...: --save-all against the peer unpacking into its own
# directory, and whether both wrote the same files; with $floor set (a command
# of the bare program creating the same files) that floor is timed in the same
# runs as a third side.
clean_v() { rm -rf "$work/v"; mkdir -p "$work/v"; }
clean_u() { rm -rf "$work/u"; mkdir -p "$work/u"; }
clean_f() { rm -rf "$work/f"; }
floor=""
save() {
  local title=$1 archive=$2; shift 2
  echo
  echo "== --save-all of $title, $runs paired runs"
  local tv=() tu=() tf=()
  for i in $(seq "$runs"); do
    clean_v
    tv+=("$(seconds wine viewer.exe "$(win "$archive")" --save-all "$(win "$work/v")")")
    clean_u
    tu+=("$(seconds "$@")")
    if [ -n "$floor" ]; then
      clean_f
      tf+=("$(seconds $floor)")
    fi
  done
  pa=$(printf '%s\n' "${tv[@]}" | median)
  pb=$(printf '%s\n' "${tu[@]}" | median)
  local same
  cmp -s <(cd "$work/u" && find . -type f -exec md5sum {} + | sort -k2) \
         <(cd "$work/v" && find . -type f -exec md5sum {} + | sort -k2) && same="same files" || same="FILES DIFFER"
  printf "viewer %.3f s, %s %.3f s, ratio %.2f (%s, %d files)\n" "$pa" "$peer" "$pb" "$(ratio "$pa" "$pb")" "$same" \
    "$(find "$work/v" -type f | wc -l)"
  if [ -n "$floor" ]; then
    pf=$(printf '%s\n' "${tf[@]}" | median)
    printf "floor: %s %.3f s; the viewer %.2f x the floor\n" "$floor_title" "$pf" "$(ratio "$pa" "$pf")"
  fi
}
real=$archives/real-files.zip
peer="unzip -o -q"
floor="wine bench_create_files.exe $(win "$work/f") --tree $(win "$archives/real-files.list")"
floor_title="a bare program writing the same tree (same sizes, no decompression) under Wine"
save "$(du -mL "$real" | cut -f1) MiB ZIP of $(unzip -Z1 "$real" | wc -l) real-sized files" "$real" unzip -o -q "$real" -d "$work/u"
zip_row=$pa
floor=""
peer="tar -xzf"
save "the same as tar.gz" "$archives/real-files.tar.gz" tar -xzf "$archives/real-files.tar.gz" -C "$work/u"
printf "tar.gz: the viewer %.2f x its ZIP row\n" "$(ratio "$pa" "$zip_row")"
# The list of a tar in one gzip stream is read to its end before the save
# begins, and the stream holds the headers between the data: its one serial
# decompression comes on top of what the ZIP row does.
gunzip=()
for i in $(seq "$runs"); do
  gunzip+=("$(wine bench_gunzip.exe "$(win "$archives/real-files.tar.gz")" 2>/dev/null | awk '{print $(NF-1)}')")
done
gz=$(printf '%s\n' "${gunzip[@]}" | median)
printf "floor: the ZIP row plus one decompression of the stream as the listing reads it (a bare program under Wine, %.3f s) %.3f s; the viewer %.2f x that\n" \
  "$gz" "$(echo "$zip_row + $gz" | bc -l)" "$(ratio "$pa" "($zip_row + $gz)")"
peer="unzip -o -q"
floor="wine bench_create_files.exe $(win "$work/f") --tree $(win "$archives/entries-30000.list")"
floor_title="a bare program writing the same 30,000 files (names, sizes, dates) under Wine"
save "a 30,000-entry ZIP of small files" "$zip30" unzip -o -q "$zip30" -d "$work/u"
floor=""
one=$archives/one-dir-10000.zip
save "10,000 files in one directory" "$one" unzip -o -q "$one" -d "$work/u"
runs_asked=$runs runs=1 prepare_a=clean_f prepare_b=clean_f
paired wine bench_create_files.exe "$(win "$work/f")" 10000 0 -- wine bench_create_files.exe "$(win "$work/f")" 10000 0 --check
prepare_a="" prepare_b="" runs=$runs_asked
printf "floor: a bare program creating 10,000 files in one directory under Wine %.3f s, looking each name up first %.3f s\n" \
  "$pa" "$pb"
large=$archives/large.zip
save "16 entries of 16 MiB" "$large" unzip -o -q "$large" -d "$work/u"

echo
echo "== time to the first entries on a 50,000-entry ZIP, $runs runs"
zip50=$(win "$archives/entries-50000.zip")
for i in $(seq "$runs"); do wine viewer.exe "$zip50" --timing --list 2>&1 >/dev/null | grep '^timing:' || true; done

zip10=$(win "$archives/entries-10000.zip")
folders=$(win "$archives/folders-100000.zip")
# The milliseconds from a view's open to its whole list in the engine: of the
# only view, or of the folder's view (the last one opened).
view_ms() { wine viewer.exe "$@" --timing --list 2>&1 >/dev/null | grep 'whole list' | tail -1 | awk '{print $(NF-5)}'; }
echo
echo "== opening a folder of 10,000 entries of a 100,000-entry ZIP against opening a 10,000-entry ZIP, $runs runs"
f=$(for i in $(seq "$runs"); do view_ms "$folders" --folder pkg04; done | median)
a=$(for i in $(seq "$runs"); do view_ms "$zip10"; done | median)
printf "view open to whole list: folder %.1f ms, archive %.1f ms, ratio %.2f\n" "$f" "$a" "$(echo "$f / $a" | bc -l)"
wine viewer.exe "$folders" --timing --tree 2>&1 >/dev/null | grep 'folder index' || true

# ./run.sh view with nothing to build, on a machine without a display: the
# seconds from the command to the start of the viewer's process (a stand-in
# for wine notes when it is asked to run viewer.exe), in a prefix of its own.
echo
echo "== ./run.sh view with nothing to build, no display, $runs runs"
mkdir -p "$work/shim"
real_wine=$(command -v wine)
printf '#!/bin/sh\ncase "$1" in *viewer.exe) date +%%s.%%N >"%s" ;; esac\nexec "%s" "$@"\n' \
  "$work/viewer-started" "$real_wine" >"$work/shim/wine"
chmod +x "$work/shim/wine"
small=$archives/entries-10000.zip
view_run() {
  local s
  s=$(date +%s.%N)
  env -u DISPLAY PATH="$work/shim:$PATH" BUILD_ROOT="$root" VIEW_WINEPREFIX="$root/bench-viewprefix" \
    bash "$top/run.sh" view "$small" --list >/dev/null 2>&1 || true
  echo "$(cat "$work/viewer-started") - $s" | bc -l
}
view_run >/dev/null   # the first run may make the prefix
v=$(for i in $(seq "$runs"); do view_run; done | median)
printf "before the viewer starts %.3f s\n" "$v"

# --- The window row: the viewer shown as a person starts it, reading the
# archive in its idle time while it answers the input. The viewer reports the
# milliseconds from the archive's open to the status "Archive read" with its
# tree complete, the longest the input waited meanwhile and the time spent
# drawing the window; the reference is the scripted read of the same archive
# to the same point.
window_read() {
  local err=$work/window.err n=0
  : >"$err"
  wine viewer.exe "$1" --timing 2>"$err" &
  local pid=$!
  while ! grep -q 'archive read with its tree' "$err" && [ $n -lt 1200 ]; do sleep 0.1; n=$((n + 1)); done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local drawn
  drawn=$(grep 'drawing the window took' "$err" | sed -E 's/.* took ([0-9.]+) ms.*/\1/')
  echo "$(grep 'archive read with its tree' "$err" | sed -E 's/.* tree ([0-9.]+) ms.* at most ([0-9.]+) ms.*/\1 \2/') ${drawn:-0}"
}
script_read() {
  wine viewer.exe "$1" --timing --tree 2>&1 >/dev/null | grep 'archive read with its tree' |
    sed -E 's/.* tree ([0-9.]+) ms.*/\1/'
}
wide=$work/folders-one-file-100000.zip
python3 -c "
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for i in range(100000): z.writestr('d%06d/f.txt' % i, 'x')" "$wide"
# What having the window on the screen costs whatever the archive: one file in
# one folder (the same panes, bars and status line) read in the window less its
# scripted read, paired with the big archive's runs. Added to the scripted
# read, it is the floor of the window's read: showing the window once, with
# none of the drawing and looks at the queue that follow the read.
one=$work/one-file-in-a-folder.zip
python3 -c "
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr('d/f.txt', 'x')" "$one"
for archive in "$archives/folders-100000.zip" "$wide"; do
  echo
  echo "== window: $(basename "$archive") read to \"Archive read\" with its tree, against the scripted read, $runs runs"
  w=() wait_ms=() s=() drawing=() undrawn=() shown=()
  for i in $(seq "$runs"); do
    read -r ms longest drawn < <(window_read "$(win "$archive")")
    w+=("$ms") wait_ms+=("$longest") drawing+=("$drawn") undrawn+=("$(echo "$ms - $drawn" | bc -l)")
    s+=("$(script_read "$(win "$archive")")")
    read -r one_ms _ < <(window_read "$(win "$one")")
    shown+=("$(echo "$one_ms - $(script_read "$(win "$one")")" | bc -l)")
  done
  wm=$(printf '%s\n' "${w[@]}" | median) sm=$(printf '%s\n' "${s[@]}" | median)
  lm=$(printf '%s\n' "${wait_ms[@]}" | median) dm=$(printf '%s\n' "${drawing[@]}" | median)
  um=$(printf '%s\n' "${undrawn[@]}" | median)
  printf "window %.1f ms, scripted %.1f ms, ratio %.2f; the input waited at most %.1f ms\n" "$wm" "$sm" \
    "$(ratio "$wm" "$sm")" "$lm"
  printf "drawing the window took %.1f ms of it; the window less its drawing %.1f ms, %.2f x the scripted read\n" \
    "$dm" "$um" "$(ratio "$um" "$sm")"
  om=$(printf '%s\n' "${shown[@]}" | median)
  printf "floor: the scripted read plus having the window on the screen (a one-file archive read in the window less read scripted, %.1f ms) %.1f ms; the window %.2f x the floor\n" \
    "$om" "$(echo "$sm + $om" | bc -l)" "$(ratio "$wm" "($sm + $om)")"
done
INNER
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
BUILD_ROOT=$root bash "$top/tools/with_wine_display.sh" bash "$root/bench-inner.sh" "$root/win/bin" "$archives" "$runs" "$work" \
  "$top" "$root"
