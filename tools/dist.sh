#!/usr/bin/env bash
# Packages the Windows build for host authors and users:
#   tools/dist.sh                      (./run.sh dist) a clean build, packaged into dist/
#   tools/dist.sh BUILD_DIR OUT_DIR    packages an existing build tree of the Windows target
# OUT_DIR receives vovav-VERSION-win32.zip (bin/ the DLLs and the viewer,
# include/, lib/ the import libraries and module definitions, docs/ the host
# guide and the example hosts, the licence and the third-party notices) and
# vovav-viewer-VERSION.msi, the viewer's Windows Installer package.
# DIST_DIR moves dist/; BUILD_ROOT the clean build (BUILD_ROOT/dist-build).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  bash "$top/tools/bootstrap.sh"
  deps=$(bash "$top/tools/deps.sh" prefix)
  build="${BUILD_ROOT:-$top/build}/dist-build"
  out=${DIST_DIR:-$top/dist}
  # From nothing: no object of an earlier build goes into the package.
  rm -rf "$build"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/tools/cmake/mingw-i686.cmake" -DKIT_DEPS_PREFIX="$deps" >/dev/null
  cmake --build "$build" -j "${BUILD_JOBS:-$(nproc)}" --target VOVAV QTVCH QTVLO QTVVW viewer import_libs
else
  build=${1:?usage: dist.sh [BUILD_DIR OUT_DIR]}
  out=${2:?usage: dist.sh [BUILD_DIR OUT_DIR]}
fi
version=$(head -1 "$top/VERSION")
name="vovav-$version-win32"
dlls="VOVAV QTVCH QTVLO QTVVW"

for f in $dlls; do
  [ -f "$build/bin/$f.dll" ] && [ -f "$build/import/$f.lib" ] || { echo "dist: $build holds no built $f" >&2; exit 1; }
done
mkdir -p "$out"
stage="$out/$name"
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage/bin" "$stage/include/vovav" "$stage/lib" "$stage/docs/examples"

for f in $dlls; do
  cp "$build/bin/$f.dll" "$stage/bin/"
  cp "$build/import/$f.def" "$build/import/$f.lib" "$build/import/lib$f.dll.a" "$stage/lib/"
done
cp "$build/bin/viewer.exe" "$stage/bin/"
cp "$top"/include/vovav/*.h "$stage/include/vovav/"
cp "$top/tests/host/c_host.c" "$top/tests/host/minimal_host.cpp" "$top/tests/host/direct_call.c" "$stage/docs/examples/"
cp "$top/LICENSE" "$top/THIRD-PARTY-NOTICES.txt" "$top/VERSION" "$stage/"

# The host guide: the README's sections for host authors, as they stand.
{
  echo "# VOVAV $version: host guide"
  echo
  for section in "The package" "Writing a host" "Binary conventions" "Names in every script" "Limits"; do
    awk -v want="## $section" '
      /^## / { on = ($0 == want) }
      on { print }' "$top/README.md"
  done
} >"$stage/docs/host-guide.md"

# The zip, with fixed dates so that one build packages the same bytes.
find "$stage" -exec touch -h -d "@$(git -C "$top" log -1 --format=%ct 2>/dev/null || date +%s)" {} +
(cd "$out" && find "$name" -type f | LC_ALL=C sort | zip -q -X -@ "$name.zip")

bash "$top/tools/msi.sh" "$stage" "$out/vovav-viewer-$version.msi"
echo "dist: $out/$name.zip"
echo "dist: $out/vovav-viewer-$version.msi"
