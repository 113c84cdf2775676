#!/usr/bin/env bash
# The archive library of the chunk library and the libraries under it (the
# compression libraries and the XML parser), built from Debian's source packages
# as static libraries, into a cache outside the work tree: once for 32-bit
# Windows (MinGW-w64, i686), as QTVCH.dll links them, and once with the same
# configuration for the machine itself, instrumented for the sanitizers and the
# fuzzers, so that the native tests run the archive library that ships.
#
#   tools/deps.sh prefix          prints the install prefix (include/, lib/) of the Windows build
#   tools/deps.sh prefix native   prints the prefix of the native build
#   tools/deps.sh build           fetches, checks and builds both once; later calls find the cache
#
# The cache is keyed by this file's content, so a change of a version or of the
# recipe builds anew next to the old one, never over a build others may be
# using. Runs at the same time wait for each other. VOVAV_DEPS_CACHE moves the
# cache, VOVAV_APT_SOURCES the list of source packages that a first build adds
# to the machine's package sources.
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
  "expat 2.5.0-1+deb12u2 6fc87dbd01f49999ed368cfb37c08d35e41348dda2281d60642f3aa14cb77e32"
  "libmd 1.0.4-2 5e060cb277f31e67b91033e05ece00832ca8056decba873b1698a5680414a177"
  "libarchive 3.6.2-1+deb12u5 aa86e919d6899ed11cc78c812d25a99b0493cbcc0e89b303507bf66d7dbda216"
  "libdeflate 1.14-1 1f82791c5ac5623ed110e09cc991471deebfe4c419414392d1242e122c6f4c19"
)

case "${1:-}" in
  prefix)
    case "${2:-}" in
      "") echo "$prefix" ;;
      native) echo "$prefix/native" ;;
      *) echo "usage: tools/deps.sh prefix [native]" >&2; exit 2 ;;
    esac
    exit 0 ;;
  build) ;;
  *) echo "usage: tools/deps.sh prefix|build" >&2; exit 2 ;;
esac

if [ -f "$prefix/.complete" ]; then
  echo "deps: ready in $prefix"
  exit 0
fi
mkdir -p "$cache"
# One build per key at a time: a second run waits, then finds the first one's result.
exec 9>"$cache/.lock-$key"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "deps: ready in $prefix"
  exit 0
fi

top=$(cd "$(dirname "$self")/.." && pwd)
toolchain="$top/tools/cmake/mingw-i686.cmake"
work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix"
jobs=$(nproc)

# --- Sources: the suite's source packages, each checked against its .dsc.
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
list=${VOVAV_APT_SOURCES:-/etc/apt/sources.list.d/vovav-src.sources}
# Whether the machine's source index offers every version above: then it is
# not fetched again. (The index is read whole into a variable: a pipe into a
# grep that stops at the first match would end apt-cache by SIGPIPE, and under
# pipefail that reads as "not offered".)
sources_offered() {
  local entry name version digest shown
  for entry in "${packages[@]}"; do
    read -r name version digest <<<"$entry"
    shown=$(apt-cache showsrc "$name" 2>/dev/null) || return 1
    grep -qxF "Version: $version" <<<"$shown" || return 1
  done
}
if [ ! -f "$list" ] || ! sources_offered; then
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
# Two faults of libarchive's XAR reader that fuzzing found: compressed data
# that ends before its stated size made it read no byte and produce none,
# again and again (a 500-byte file kept the reader forever), and its XML
# parser was not freed when the table of contents did not decompress.
patch -s -p1 -d "$work/src/libarchive" <<'PATCH'
--- a/libarchive/archive_read_support_format_xar.c
+++ b/libarchive/archive_read_support_format_xar.c
@@ -1048,6 +1048,11 @@
 	*used = bytes;
 	if (decompress(a, buff, size, b, used) != ARCHIVE_OK)
 		return (ARCHIVE_FATAL);
+	if (*used == 0 && *size == 0) {
+		archive_set_error(&a->archive, ARCHIVE_ERRNO_MISC,
+		    "Damaged archive: compressed data ends before its stated size");
+		return (ARCHIVE_FATAL);
+	}
 
 	/*
 	 * Update checksum of a compressed data and a extracted data.
@@ -3308,8 +3313,10 @@
 
 		d = NULL;
 		r = rd_contents(a, &d, &outbytes, &used, xar->toc_remaining);
-		if (r != ARCHIVE_OK)
+		if (r != ARCHIVE_OK) {
+			XML_ParserFree(parser);
 			return (r);
+		}
 		xar->toc_remaining -= used;
 		xar->offset += used;
 		xar->toc_total += outbytes;
PATCH

# libdeflate decompresses a whole stream at once, faster than zlib; the kit
# reads a gzip stream through it a run of blocks at a time, so its decompressor
# gains runs: beginning inside a byte with the history before it given, ending
# at a block's end once enough is out, and taking only what zlib takes
# (complete codes, at most 286 and 30 of them, no repeat past the last
# length), so that zlib decides whatever else there is.
patch -s -p1 -d "$work/src/libdeflate" <<'PATCH'
--- a/lib/decompress_template.h
+++ b/lib/decompress_template.h
@@ -47,8 +47,8 @@
 	 void * restrict out, size_t out_nbytes_avail,
 	 size_t *actual_in_nbytes_ret, size_t *actual_out_nbytes_ret)
 {
-	u8 *out_next = out;
-	u8 * const out_end = out_next + out_nbytes_avail;
+	u8 *out_next = (u8 *)out + d->out_start;
+	u8 * const out_end = (u8 *)out + out_nbytes_avail;
 	u8 * const out_fastloop_end =
 		out_end - MIN(out_nbytes_avail, FASTLOOP_MAX_BYTES_WRITTEN);
 
@@ -69,6 +69,13 @@
 	bitbuf_t litlen_tablemask;
 	u32 entry;
 
+	/* A run of blocks may begin inside its first byte. */
+	if (d->start_bit) {
+		REFILL_BITS();
+		bitbuf >>= d->start_bit;
+		bitsleft -= d->start_bit;
+	}
+
 next_block:
 	/* Starting to read the next block */
 	;
@@ -105,6 +112,10 @@
 		STATIC_ASSERT(DEFLATE_NUM_PRECODE_SYMS == 4 + BITMASK(4));
 		num_explicit_precode_lens = 4 + ((bitbuf >> 13) & BITMASK(4));
 
+		/* A run takes no more codes than zlib does. */
+		SAFETY_CHECK(!d->run || (num_litlen_syms <= 286 &&
+					 num_offset_syms <= 30));
+
 		d->static_codes_loaded = false;
 
 		/*
@@ -144,6 +155,16 @@
 		for (; i < DEFLATE_NUM_PRECODE_SYMS; i++)
 			d->u.precode_lens[deflate_precode_lens_permutation[i]] = 0;
 
+		/* A run takes complete codes only. */
+		if (d->run) {
+			unsigned space = 0;
+
+			for (i = 0; i < DEFLATE_NUM_PRECODE_SYMS; i++)
+				if (d->u.precode_lens[i])
+					space += 128u >> d->u.precode_lens[i];
+			SAFETY_CHECK(space == 128);
+		}
+
 		/* Build the decode table for the precode. */
 		SAFETY_CHECK(build_precode_decode_table(d));
 
@@ -241,6 +262,27 @@
 			}
 		} while (i < num_litlen_syms + num_offset_syms);
 
+		/*
+		 * A run takes no repeat beyond the last length, an end of
+		 * block code, and complete literal/length and offset codes.
+		 */
+		if (d->run) {
+			u32 space = 0;
+			unsigned j;
+
+			SAFETY_CHECK(i == num_litlen_syms + num_offset_syms);
+			SAFETY_CHECK(d->u.l.lens[DEFLATE_END_OF_BLOCK] != 0);
+			for (j = 0; j < num_litlen_syms; j++)
+				if (d->u.l.lens[j])
+					space += (u32)32768 >> d->u.l.lens[j];
+			SAFETY_CHECK(space == 32768);
+			space = 0;
+			for (; j < num_litlen_syms + num_offset_syms; j++)
+				if (d->u.l.lens[j])
+					space += (u32)32768 >> d->u.l.lens[j];
+			SAFETY_CHECK(space == 32768);
+		}
+
 	} else if (block_type == DEFLATE_BLOCKTYPE_UNCOMPRESSED) {
 		u16 len, nlen;
 
@@ -737,10 +779,12 @@
 block_done:
 	/* Finished decoding a block */
 
-	if (!is_final_block)
+	if (!is_final_block &&
+	    (!d->run || (size_t)(out_next - (u8 *)out) < d->stop_at))
 		goto next_block;
 
-	/* That was the last block. */
+	/* That was the last block, or the last of a run. */
+	d->ended_final = is_final_block;
 
 	bitsleft = (u8)bitsleft;
 
@@ -750,6 +794,10 @@
 	 */
 	SAFETY_CHECK(overread_count <= (bitsleft >> 3));
 
+	/* Where the run ended, in bits of the input. */
+	d->end_bits = ((size_t)(in_next - (const u8 *)in) + overread_count) * 8 -
+		      bitsleft;
+
 	/* Optionally return the actual number of bytes consumed. */
 	if (actual_in_nbytes_ret) {
 		/* Don't count bytes that were refilled but not consumed. */
--- a/lib/deflate_decompress.c
+++ b/lib/deflate_decompress.c
@@ -675,6 +675,19 @@
 
 	bool static_codes_loaded;
 	unsigned litlen_tablebits;
+
+	/*
+	 * A run of blocks (libdeflate_deflate_decompress_blocks): the bit of
+	 * the first input byte it begins at, where its output begins after the
+	 * history before it, the output after which it stops at the next
+	 * block's end, and where and how it ended.
+	 */
+	bool run;
+	unsigned start_bit;
+	size_t out_start;
+	size_t stop_at;
+	size_t end_bits;
+	bool ended_final;
 };
 
 /*
@@ -1133,6 +1146,34 @@
 }
 
 LIBDEFLATEEXPORT enum libdeflate_result LIBDEFLATEAPI
+libdeflate_deflate_decompress_blocks(struct libdeflate_decompressor *d,
+				     const void *in, size_t in_nbytes,
+				     unsigned in_bit, void *out,
+				     size_t out_start, size_t out_nbytes_avail,
+				     size_t stop_at, size_t *in_bits_ret,
+				     size_t *out_nbytes_ret, int *final_ret)
+{
+	size_t out_nbytes = 0;
+	enum libdeflate_result result;
+
+	d->run = true;
+	d->start_bit = in_bit;
+	d->out_start = out_start;
+	d->stop_at = stop_at;
+	d->end_bits = 0;
+	d->ended_final = false;
+	result = decompress_impl(d, in, in_nbytes, out, out_nbytes_avail,
+				 NULL, &out_nbytes);
+	d->run = false;
+	d->start_bit = 0;
+	d->out_start = 0;
+	*in_bits_ret = d->end_bits;
+	*out_nbytes_ret = out_nbytes;
+	*final_ret = d->ended_final;
+	return result;
+}
+
+LIBDEFLATEEXPORT enum libdeflate_result LIBDEFLATEAPI
 libdeflate_deflate_decompress(struct libdeflate_decompressor *d,
 			      const void *in, size_t in_nbytes,
 			      void *out, size_t out_nbytes_avail,
--- a/libdeflate.h
+++ b/libdeflate.h
@@ -236,6 +236,24 @@
 			      size_t *actual_out_nbytes_ret);
 
 /*
+ * Decompresses a run of DEFLATE blocks: from bit 'in_bit' of the first byte of
+ * 'in', into 'out' + 'out_start' (the 'out_start' bytes before it being the
+ * history that matches may refer to), until the end of the first block that
+ * ends at or beyond 'stop_at' bytes of 'out', or of the final block. Only
+ * complete Huffman codes, and no more codes than zlib takes, are accepted.
+ * On success, '*in_bits_ret' is where the run ended, in bits from the start of
+ * 'in', '*out_nbytes_ret' the end of the output from 'out', and '*final_ret'
+ * whether the final block ended it.
+ */
+LIBDEFLATEEXPORT enum libdeflate_result LIBDEFLATEAPI
+libdeflate_deflate_decompress_blocks(struct libdeflate_decompressor *decompressor,
+				     const void *in, size_t in_nbytes,
+				     unsigned in_bit, void *out,
+				     size_t out_start, size_t out_nbytes_avail,
+				     size_t stop_at, size_t *in_bits_ret,
+				     size_t *out_nbytes_ret, int *final_ret);
+
+/*
  * Like libdeflate_deflate_decompress(), but adds the 'actual_in_nbytes_ret'
  * argument.  If decompression succeeds and 'actual_in_nbytes_ret' is not NULL,
  * then the actual compressed size of the DEFLATE stream (aligned to the next
PATCH

# Builds every library into one prefix with one compiler.
#   build_libs NAME OUT CC AR FLAGS CMAKE-ARGS...
build_libs() {
  local name=$1 out=$2 cc=$3 ar=$4 flags=$5
  shift 5
  local cmake_args=("$@")
  local bw="$work/build-$name"
  mkdir -p "$bw" "$out/include" "$out/lib"

  # Compiles a list of C files into one static library.
  static_lib() {
    local lib=$1 dir=$2
    shift 2
    local objdir="$bw/obj-$lib"
    mkdir -p "$objdir"
    local objs=() f
    for f in "$@"; do objs+=("$objdir/$(echo "$f" | tr '/' '_').o"); done
    for f in "$@"; do
      echo "$cc $flags ${EXTRA_CFLAGS:-} -c $dir/$f -o $objdir/$(echo "$f" | tr '/' '_').o"
    done | xargs -P "$jobs" -I{} sh -c '{}'
    $ar rcs "$out/lib/$lib" "${objs[@]}"
  }

  echo "deps: building the $name libraries in $bw"
  # Only the native build has the POSIX calls of zlib's file functions, and
  # needs the digests that XAR checks (MD5, SHA-1) from libmd: on Windows
  # libarchive takes them from the system's CryptoAPI.
  local zlib_flags="" digest_args=() digest_flags=""
  if [ "$name" = native ]; then
    zlib_flags="-DHAVE_UNISTD_H"
    local m=$work/src/libmd
    mkdir -p "$bw/libmd-config"
    printf '#define HAVE_UNISTD_H 1\n' >"$bw/libmd-config/config.h"
    EXTRA_CFLAGS="-I$bw/libmd-config -I$m/include -I$m/src" static_lib libmd.a "$m/src" md5.c sha1.c sha2.c rmd160.c
    cp "$m/include/"*.h "$out/include/"
    digest_args=(-DLIBMD_FOUND=TRUE -DLIBMD_LIBRARY="$out/lib/libmd.a")
    # libarchive's CMake build finds libmd but leaves it out of its config.h.
    digest_flags="-DARCHIVE_CRYPTO_MD5_LIBMD -DARCHIVE_CRYPTO_SHA1_LIBMD"
  fi
  # zlib
  local z=$work/src/zlib
  EXTRA_CFLAGS="$zlib_flags" static_lib libz.a "$z" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c \
    inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
  cp "$z/zlib.h" "$z/zconf.h" "$out/include/"

  # libdeflate's decompressor (its choice of code for the processor is made
  # when it first runs)
  local d=$work/src/libdeflate
  EXTRA_CFLAGS="-I$d" static_lib libdeflate.a "$d" lib/deflate_decompress.c lib/utils.c lib/x86/cpu_features.c
  cp "$d/libdeflate.h" "$out/include/"

  # bzip2
  local b=$work/src/bzip2
  static_lib libbz2.a "$b" blocksort.c huffman.c crctable.c randtable.c compress.c decompress.c bzlib.c
  cp "$b/bzlib.h" "$out/include/"

  # lz4
  local l=$work/src/lz4/lib
  static_lib liblz4.a "$l" lz4.c lz4hc.c lz4frame.c xxhash.c
  cp "$l/lz4.h" "$l/lz4hc.h" "$l/lz4frame.h" "$out/include/"

  # zstd (single-threaded, no assembly)
  local s=$work/src/libzstd/lib
  EXTRA_CFLAGS="-DZSTD_DISABLE_ASM -I$s -I$s/common" static_lib libzstd.a "$s" \
    $(cd "$s" && ls common/*.c compress/*.c decompress/*.c)
  cp "$s/zstd.h" "$s/zstd_errors.h" "$s/zdict.h" "$out/include/"

  # liblzma
  CC=$cc cmake -S "$work/src/xz-utils" -B "$bw/xz" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "${cmake_args[@]}" -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$out" \
    -DCREATE_XZ_SYMLINKS=OFF -DCREATE_LZMA_SYMLINKS=OFF \
    -DCMAKE_C_FLAGS="$flags" >"$bw/xz-configure.txt"
  cmake --build "$bw/xz" -j "$jobs" --target liblzma >"$bw/xz-build.txt"
  cp "$bw/xz/liblzma.a" "$out/lib/"
  cp -r "$work/src/xz-utils/src/liblzma/api/lzma" "$work/src/xz-utils/src/liblzma/api/lzma.h" "$out/include/"

  # expat, the XML parser that reads the table of contents of XAR archives
  # (without document type definitions, which that table never uses)
  CC=$cc cmake -S "$work/src/expat/expat" -B "$bw/expat" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "${cmake_args[@]}" -DCMAKE_INSTALL_PREFIX="$out" -DCMAKE_C_FLAGS="$flags" \
    -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
    -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF -DEXPAT_ENABLE_INSTALL=OFF -DEXPAT_DTD=OFF \
    >"$bw/expat-configure.txt"
  cmake --build "$bw/expat" -j "$jobs" >"$bw/expat-build.txt"
  cp "$(find "$bw/expat" -maxdepth 1 -name 'libexpat*.a' | head -1)" "$out/lib/libexpat.a"
  cp "$work/src/expat/expat/lib/expat.h" "$work/src/expat/expat/lib/expat_external.h" "$out/include/"

  # libarchive, reading only what it needs: no crypto libraries, no iconv (the
  # platform's code page functions convert names), expat as its XML parser.
  CC=$cc cmake -S "$work/src/libarchive" -B "$bw/libarchive" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "${cmake_args[@]}" -DCMAKE_C_FLAGS="$flags -I$out/include -DLZMA_API_STATIC -DXML_STATIC $digest_flags" -DCMAKE_INSTALL_PREFIX="$out" \
    -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_TEST=OFF -DENABLE_INSTALL=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF -DENABLE_LIBB2=OFF \
    -DENABLE_LZO=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=ON -DENABLE_WIN32_XMLLITE=OFF \
    -DENABLE_PCREPOSIX=OFF -DENABLE_PCRE2POSIX=OFF -DENABLE_LIBGCC=OFF -DENABLE_ICONV=OFF \
    -DPOSIX_REGEX_LIB=NONE -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_ZLIB=ON -DENABLE_BZip2=ON -DENABLE_LZMA=ON \
    -DENABLE_ZSTD=ON -DENABLE_LZ4=ON \
    -DZLIB_INCLUDE_DIR="$out/include" -DZLIB_LIBRARY="$out/lib/libz.a" \
    -DBZIP2_INCLUDE_DIR="$out/include" -DBZIP2_LIBRARIES="$out/lib/libbz2.a" \
    -DLIBLZMA_INCLUDE_DIR="$out/include" -DLIBLZMA_LIBRARY="$out/lib/liblzma.a" \
    -DZSTD_INCLUDE_DIR="$out/include" -DZSTD_LIBRARY="$out/lib/libzstd.a" \
    -DLZ4_INCLUDE_DIR="$out/include" -DLZ4_LIBRARY="$out/lib/liblz4.a" \
    -DEXPAT_INCLUDE_DIR="$out/include" -DEXPAT_LIBRARY="$out/lib/libexpat.a" "${digest_args[@]}" \
    >"$bw/libarchive-configure.txt"
  cmake --build "$bw/libarchive" -j "$jobs" --target archive_static >"$bw/libarchive-build.txt"
  # Named libarchive_static.a for Windows, libarchive.a elsewhere.
  cp "$(ls "$bw/libarchive/libarchive/libarchive_static.a" "$bw/libarchive/libarchive/libarchive.a" 2>/dev/null | head -1)" \
    "$out/lib/libarchive.a"
  cp "$work/src/libarchive/libarchive/archive.h" "$work/src/libarchive/libarchive/archive_entry.h" "$out/include/"
  # What was found, for the record; a build without one of them is not the one that ships.
  grep -hE 'HAVE_LIB(Z|BZ2|LZMA|ZSTD|LZ4|EXPAT) |HAVE_(ZLIB|BZLIB|LZMA|ZSTD|LZ4|EXPAT)_H' \
    "$bw/libarchive/config.h" >"$out/found.txt"
  local want
  for want in HAVE_LIBZ HAVE_LIBBZ2 HAVE_LIBLZMA HAVE_LIBZSTD HAVE_LIBLZ4 HAVE_LIBEXPAT HAVE_EXPAT_H; do
    grep -q "define $want 1" "$out/found.txt" || { echo "deps: the $name libarchive lacks $want" >&2; exit 1; }
  done
  # XAR is there only with an XML parser and the MD5 and SHA-1 digests: its
  # reader then calls expat.
  nm "$out/lib/libarchive.a" >"$bw/libarchive-symbols.txt" 2>/dev/null || true
  grep -q 'U _*XML_ParserCreate' "$bw/libarchive-symbols.txt" ||
    { echo "deps: the $name libarchive reads no XAR" >&2; exit 1; }
  echo "XAR read with expat" >>"$out/found.txt"
}

# For QTVCH.dll: MinGW-w64, i686.
build_libs win "$prefix" i686-w64-mingw32-gcc-posix i686-w64-mingw32-ar \
  "-O2 -g0 -ffunction-sections -fdata-sections" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$prefix;/usr/i686-w64-mingw32"
# For the native tests and fuzzers: the same sources and options with the
# machine's compiler, under AddressSanitizer and with the fuzzers' coverage.
build_libs native "$prefix/native" clang ar \
  "-O1 -g -fno-omit-frame-pointer -fsanitize=address -fsanitize=fuzzer-no-link"

# What the Windows libraries are built from (libmd goes into the native build only).
printf '%s\n' "${packages[@]}" | grep -v '^libmd ' >"$prefix/versions.txt"
touch "$prefix/.complete"
rm -rf "$work"
echo "deps: built into $prefix"
