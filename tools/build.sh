#!/usr/bin/env bash
# Builds both targets: the Windows binaries (MinGW, i686) and the native
# byte-level code with its sanitizer tests and fuzzers.
#   tools/build.sh           everything (what ./run.sh test runs)
#   tools/build.sh viewer    only the viewer and the DLLs it loads (what ./run.sh view runs)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${BUILD_JOBS:-$(nproc)}
# BUILD_ROOT lets several work trees or sessions build side by side.
root=${BUILD_ROOT:-$top/build}
what=${1:-all}
case "$what" in
  all|viewer) ;;
  *) echo "usage: tools/build.sh [viewer]" >&2; exit 2 ;;
esac

deps=$(bash "$top/tools/deps.sh" prefix)
if [ ! -f "$deps/.complete" ]; then
  echo "build: the archive libraries are not built yet; run tools/bootstrap.sh" >&2
  exit 1
fi

# A build tree is configured once; later builds let ninja run CMake again when
# a CMake file or a folder's list of sources changed. Only a change of the
# settings given here (a new libraries prefix, another source tree) configures
# anew.
configured() {
  local dir=$1 setting
  shift
  [ -f "$dir/build.ninja" ] && [ -f "$dir/CMakeCache.txt" ] || return 1
  for setting in "CMAKE_HOME_DIRECTORY:INTERNAL=$top" "$@"; do
    grep -qxF "$setting" "$dir/CMakeCache.txt" || return 1
  done
}

if ! configured "$root/win" "KIT_DEPS_PREFIX:PATH=$deps" "CMAKE_BUILD_TYPE:STRING=Release"; then
  cmake -S "$top" -B "$root/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/tools/cmake/mingw-i686.cmake" -DKIT_DEPS_PREFIX="$deps" >/dev/null
fi
if [ "$what" = viewer ]; then
  cmake --build "$root/win" -j "$jobs" --target viewer
  exit 0
fi
cmake --build "$root/win" -j "$jobs"

native_deps=$(bash "$top/tools/deps.sh" prefix native)
if ! configured "$root/native" "KIT_DEPS_PREFIX:PATH=$native_deps" "CMAKE_BUILD_TYPE:STRING=Debug"; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$root/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DKIT_DEPS_PREFIX="$native_deps" >/dev/null
fi
cmake --build "$root/native" -j "$jobs"
