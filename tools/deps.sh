#!/usr/bin/env bash
# The archive library of the chunk library and the compression libraries under
# it, built from Debian's source packages for 32-bit Windows (MinGW-w64, i686)
# as static libraries, into a cache outside the work tree.
#
#   tools/deps.sh prefix   prints the install prefix (include/, lib/) of this recipe
#   tools/deps.sh build    fetches, checks and builds them once; later calls find the cache
#
# The cache is keyed by this file's content, so a change of a version or of the
# recipe builds anew next to the old one. VOVAV_DEPS_CACHE moves the cache.
set -euo pipefail
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
cache=${VOVAV_DEPS_CACHE:-/var/cache/vovav-deps}
key=$(sha256sum "$self" | cut -c1-16)
prefix="$cache/$key"

# Source package, version in the suite, and the SHA-256 of its .dsc.
packages=(
  "zlib 1:1.2.13.dfsg-1 3fa1e6b2fc525062aa88207dda52fed8e045373c809d362fe8a2bfbf7cf515a8"
  "bzip2 1.0.8-5 ed9c40f4de3f9e064535e15eac1c61a0f606763db98f4579dbc04067b94a8944"
  "xz-utils 5.4.1-1+deb12u2 bffc9917562b5787661379621bb1f7510bf7271b03d8ce4181cebc84b90d3c35"
  "libzstd 1.5.4+dfsg2-5 8f602f92b575aa8b5e979196fb6ee82d78f233521dc9636526d3ecba1f63c1b1"
  "lz4 1.9.4-1 e16302bca544d08d106efc216541f4a0403c8f8a5fad5eaac7588223a55af263"
  "libarchive 3.6.2-1+deb12u5 aa86e919d6899ed11cc78c812d25a99b0493cbcc0e89b303507bf66d7dbda216"
)

case "${1:-}" in
  prefix) echo "$prefix"; exit 0 ;;
  build) ;;
  *) echo "usage: tools/deps.sh prefix|build" >&2; exit 2 ;;
esac

if [ -f "$prefix/.complete" ]; then
  echo "deps: ready in $prefix"
  exit 0
fi

CC=i686-w64-mingw32-gcc-posix
AR=i686-w64-mingw32-ar
top=$(cd "$(dirname "$self")/.." && pwd)
toolchain="$top/tools/cmake/mingw-i686.cmake"
work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix/include" "$prefix/lib"
jobs=$(nproc)

# --- Sources: the suite's source packages, each checked against its .dsc.
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
list=/etc/apt/sources.list.d/vovav-src.sources
if [ ! -f "$list" ] || ! apt-cache showsrc libarchive 2>/dev/null | grep -q '^Version: '; then
  # The source packages of the suite the machine already uses.
  {
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\n'
    printf 'Components: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n'
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian-security\nSuites: bookworm-security\n'
    printf 'Components: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
  } | $SUDO tee "$list" >/dev/null
  $SUDO apt-get update -q
fi
cd "$work/src"
for entry in "${packages[@]}"; do
  read -r name version digest <<<"$entry"
  plain=${version#*:}
  apt-get source --download-only "$name=$version" >/dev/null 2>"$work/fetch-$name.txt" || {
    cat "$work/fetch-$name.txt" >&2
    echo "deps: could not fetch the source of $name $version" >&2
    exit 1
  }
  dsc="${name}_${plain}.dsc"
  echo "$digest  $dsc" | sha256sum -c --quiet - || { echo "deps: $dsc does not match" >&2; exit 1; }
  # dpkg-source checks every file the .dsc names against its checksums.
  dpkg-source -x "$dsc" "$name" >"$work/unpack-$name.txt" 2>&1 || { cat "$work/unpack-$name.txt" >&2; exit 1; }
done

common_flags=(-O2 -g0 -ffunction-sections -fdata-sections)

# Compiles a list of C files into one static library.
static_lib() {
  local out=$1 dir=$2
  shift 2
  local objdir="$work/obj-$out"
  mkdir -p "$objdir"
  local objs=() f
  for f in "$@"; do objs+=("$objdir/$(echo "$f" | tr '/' '_').o"); done
  for f in "$@"; do
    echo "$CC ${common_flags[*]} ${EXTRA_CFLAGS:-} -c $dir/$f -o $objdir/$(echo "$f" | tr '/' '_').o"
  done | xargs -P "$jobs" -I{} sh -c '{}'
  $AR rcs "$prefix/lib/$out" "${objs[@]}"
}

echo "deps: building in $work"
# zlib
z=$work/src/zlib
static_lib libz.a "$z" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c \
  inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"

# bzip2
b=$work/src/bzip2
static_lib libbz2.a "$b" blocksort.c huffman.c crctable.c randtable.c compress.c decompress.c bzlib.c
cp "$b/bzlib.h" "$prefix/include/"

# lz4
l=$work/src/lz4/lib
static_lib liblz4.a "$l" lz4.c lz4hc.c lz4frame.c xxhash.c
cp "$l/lz4.h" "$l/lz4hc.h" "$l/lz4frame.h" "$prefix/include/"

# zstd (single-threaded, no assembly)
s=$work/src/libzstd/lib
EXTRA_CFLAGS="-DZSTD_DISABLE_ASM -I$s -I$s/common" static_lib libzstd.a "$s" \
  $(cd "$s" && ls common/*.c compress/*.c decompress/*.c)
cp "$s/zstd.h" "$s/zstd_errors.h" "$s/zdict.h" "$prefix/include/"

# liblzma
cmake -S "$work/src/xz-utils" -B "$work/build-xz" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_C_FLAGS="${common_flags[*]}" >"$work/xz-configure.txt"
cmake --build "$work/build-xz" -j "$jobs" --target liblzma >"$work/xz-build.txt"
cp "$work/build-xz/liblzma.a" "$prefix/lib/"
cp -r "$work/src/xz-utils/src/liblzma/api/lzma" "$work/src/xz-utils/src/liblzma/api/lzma.h" "$prefix/include/"

# libarchive, reading only what it needs: no crypto libraries, no XML, no iconv
# (the platform's code page functions convert names).
cmake -S "$work/src/libarchive" -B "$work/build-libarchive" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$prefix;/usr/i686-w64-mingw32" \
  -DCMAKE_C_FLAGS="${common_flags[*]} -DLZMA_API_STATIC" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_TEST=OFF -DENABLE_INSTALL=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF -DENABLE_LIBB2=OFF \
  -DENABLE_LZO=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_WIN32_XMLLITE=OFF \
  -DENABLE_PCREPOSIX=OFF -DENABLE_PCRE2POSIX=OFF -DENABLE_LIBGCC=OFF -DENABLE_ICONV=OFF \
  -DPOSIX_REGEX_LIB=NONE -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_ZLIB=ON -DENABLE_BZip2=ON -DENABLE_LZMA=ON \
  -DENABLE_ZSTD=ON -DENABLE_LZ4=ON \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a" \
  -DLIBLZMA_INCLUDE_DIR="$prefix/include" -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" \
  -DZSTD_INCLUDE_DIR="$prefix/include" -DZSTD_LIBRARY="$prefix/lib/libzstd.a" \
  -DLZ4_INCLUDE_DIR="$prefix/include" -DLZ4_LIBRARY="$prefix/lib/liblz4.a" \
  >"$work/libarchive-configure.txt"
cmake --build "$work/build-libarchive" -j "$jobs" --target archive_static >"$work/libarchive-build.txt"
cp "$work/build-libarchive/libarchive/libarchive_static.a" "$prefix/lib/libarchive.a"
cp "$work/src/libarchive/libarchive/archive.h" "$work/src/libarchive/libarchive/archive_entry.h" "$prefix/include/"
# What was found, for the record.
grep -hE 'Found (ZLIB|BZip2|LibLZMA)|HAVE_LIB(Z|BZ2|LZMA|ZSTD|LZ4) |HAVE_(ZLIB|BZLIB|LZMA|ZSTD|LZ4)_H' \
  "$work/build-libarchive/config.h" "$work/libarchive-configure.txt" >"$prefix/found.txt" 2>/dev/null || true
printf '%s\n' "${packages[@]}" >"$prefix/versions.txt"
touch "$prefix/.complete"
rm -rf "$work"
echo "deps: built into $prefix"
