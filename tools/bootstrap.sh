#!/usr/bin/env bash
# Installs, only when missing, every Debian package the build and the tests need,
# and prepares the Wine prefix used by the tests. Safe to run again and again.
set -euo pipefail

need=()

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  NEED_UPDATE=1
fi

packages=(g++-mingw-w64-i686 mingw-w64-i686-dev libz-mingw-w64-dev
          wine wine32:i386 fonts-wine xvfb xauth cmake ninja-build googletest
          clang libclang-rt-14-dev zlib1g-dev x11-utils bc imagemagick zip unzip gzip tar python3 locales
          dpkg-dev libarchive-dev libarchive-tools p7zip-full gcab genisoimage cpio xz-utils bzip2 zstd lz4
          fonts-dejavu-core fonts-wqy-microhei binutils llvm lld clang-tools-14 wixl openbox xdotool)
# One question to the package database for all of them (it is asked on every
# ./run.sh view): the installed ones, as NAME or NAME:ARCH, one a line.
installed=$(dpkg-query -W -f='${db:Status-Status} ${Package} ${Package}:${Architecture}\n' "${packages[@]}" \
              2>/dev/null | awk '$1 == "installed" {print $2; print $3}')
for p in "${packages[@]}"; do
  grep -qxF -- "$p" <<<"$installed" || need+=("$p")
done

if [ ${#need[@]} -gt 0 ] || [ -n "${NEED_UPDATE:-}" ]; then
  echo "bootstrap: installing ${need[*]:-(package lists)}"
  $SUDO apt-get update -q
  if [ ${#need[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
  fi
fi
echo "bootstrap: packages ready"

# The archive library and its compression libraries for the chunk library, built
# once from Debian's sources into a cache outside the work tree.
bash "$(dirname "$0")/deps.sh" build
