#!/usr/bin/env bash
# Builds both targets: the Windows binaries (MinGW, i686) and the native
# byte-level code with its sanitizer tests and fuzzers.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${BUILD_JOBS:-$(nproc)}
# BUILD_ROOT lets several work trees or sessions build side by side.
root=${BUILD_ROOT:-$top/build}

cmake -S "$top" -B "$root/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/tools/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$root/win" -j "$jobs"

CC=clang CXX=clang++ cmake -S "$top" -B "$root/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/native" -j "$jobs"
