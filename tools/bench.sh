#!/usr/bin/env bash
# Benchmarks (speed and memory; nothing here passes or fails):
#   1. listing of a 32,767-entry section in each sort order against a bare sorted
#      owner-drawn list box, measured in the same process;
#   2. the viewer on real archives against the everyday tools, whole processes,
#      median of several runs: --list of a 30,000-entry ZIP against zipinfo -1,
#      --save-all of a ZIP of a few hundred MiB against unzip, and the time from
#      the viewer's start to the first entries reaching the engine on a
#      50,000-entry ZIP; opening a folder of 10,000 entries in a 100,000-entry
#      ZIP against opening a 10,000-entry ZIP, and the folder index's memory.
#   ./run.sh bench [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${BUILD_ROOT:-$top/build}
runs=${1:-3}
bash "$top/tools/bootstrap.sh" >/dev/null
BUILD_ROOT=$root bash "$top/tools/build.sh" >/dev/null
echo "machine: $(nproc) cores"

archives="$root/bench-archives"
python3 "$top/tools/make_bench_archives.py" "$archives" 256

cat >"$root/bench-inner.sh" <<'INNER'
set -euo pipefail
bin=$1 archives=$2 runs=$3 work=$4
cd "$bin"
echo
echo "== listing benchmark"
wine bench_list.exe "$runs"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
win() { winepath -w "$1" 2>/dev/null; }

wine viewer.exe --help >/dev/null 2>&1 || true   # warm the prefix
zip30=$(win "$archives/entries-30000.zip")
large=$(win "$archives/large.zip")
zip50=$(win "$archives/entries-50000.zip")

echo
echo "== viewer --list (name order) of a 30,000-entry ZIP against zipinfo -1, $runs runs"
v=$(for i in $(seq "$runs"); do seconds wine viewer.exe "$zip30" --sort name --list; done | median)
z=$(for i in $(seq "$runs"); do seconds zipinfo -1 "$archives/entries-30000.zip"; done | median)
printf "viewer %.3f s, zipinfo %.3f s, ratio %.1f\n" "$v" "$z" "$(echo "$v / $z" | bc -l)"

echo
echo "== viewer --save-all of a $(du -m "$archives/large.zip" | cut -f1) MiB ZIP ($(unzip -l "$archives/large.zip" | tail -1 | awk '{print int($1/1048576)}') MiB unpacked) against unzip -o -q, $runs runs"
v=$(for i in $(seq "$runs"); do rm -rf "$work/v"; mkdir -p "$work/v"; seconds wine viewer.exe "$large" --save-all "$(win "$work/v")"; done | median)
u=$(for i in $(seq "$runs"); do rm -rf "$work/u"; mkdir -p "$work/u"; seconds unzip -o -q "$archives/large.zip" -d "$work/u"; done | median)
cmp -s <(cd "$work/u" && find . -type f -exec md5sum {} + | sort -k2) <(cd "$work/v" && find . -type f -exec md5sum {} + | sort -k2) \
  && same="same files" || same="FILES DIFFER"
printf "viewer %.3f s, unzip %.3f s, ratio %.2f (%s)\n" "$v" "$u" "$(echo "$v / $u" | bc -l)" "$same"

echo
echo "== time to the first entries on a 50,000-entry ZIP, $runs runs"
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
INNER
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
BUILD_ROOT=$root bash "$top/tools/with_wine_display.sh" bash "$root/bench-inner.sh" "$root/win/bin" "$archives" "$runs" "$work"
