#!/usr/bin/env bash
# Benchmarks (speed and memory; nothing here is a pass/fail test):
#   listing of a 32,767-entry section in each sort order against a bare sorted
#   owner-drawn list box measured in the same process.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${BUILD_ROOT:-$top/build}
bash "$top/tools/bootstrap.sh" >/dev/null
BUILD_ROOT=$root bash "$top/tools/build.sh" >/dev/null
echo "machine: $(nproc) cores"
cd "$root/win/bin"
BUILD_ROOT=$root bash "$top/tools/with_wine_display.sh" wine bench_list.exe "${1:-3}"
