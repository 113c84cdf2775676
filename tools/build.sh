#!/usr/bin/env bash
# Builds both targets: the Windows binaries (MinGW, i686) and the native
# byte-level code with its sanitizer tests and fuzzers.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${BUILD_JOBS:-$(nproc)}
# BUILD_ROOT lets several work trees or sessions build side by side.
root=${BUILD_ROOT:-$top/build}

deps=$(bash "$top/tools/deps.sh" prefix)
if [ ! -f "$deps/.complete" ]; then
  echo "build: the archive libraries are not built yet; run tools/bootstrap.sh" >&2
  exit 1
fi
cmake -S "$top" -B "$root/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/tools/cmake/mingw-i686.cmake" -DKIT_DEPS_PREFIX="$deps" >/dev/null
cmake --build "$root/win" -j "$jobs"

CC=clang CXX=clang++ cmake -S "$top" -B "$root/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/native" -j "$jobs"
