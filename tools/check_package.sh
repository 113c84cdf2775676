#!/usr/bin/env bash
# Checks the package of tools/dist.sh as a host author and a user take it:
#   tools/check_package.sh DIST_DIR SAMPLE.zip EXPECTED.txt WORK_DIR
# - the zip holds the binaries, the headers, the import libraries with their
#   .def files, the host guide and the licences;
# - every public header compiles alone as C (C99, C11, C17) and as C++ with
#   MinGW gcc and clang;
# - the Microsoft-style import libraries import every export of their DLL by
#   name (llvm-readobj);
# - the example C host builds from the package alone with MinGW gcc (against
#   lib/libQTVCH.dll.a) and with clang-cl and lld-link (against lib/QTVCH.lib),
#   and both list the sample from the package's bin/ as expected;
# - the viewer's Windows Installer package installs without a user interface,
#   the installed viewer lists the sample, and the uninstall leaves nothing.
# Runs under the caller's Wine display; the installer gets a prefix of its own
# in WORK_DIR. Prints "ok NAME" or "FAIL NAME: why" per check.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:?usage: check_package.sh DIST_DIR SAMPLE.zip EXPECTED.txt WORK_DIR}
sample=${2:?}
expected=${3:?}
work=${4:?}
version=$(head -1 "$top/VERSION")
name="vovav-$version-win32"
dlls="VOVAV QTVCH QTVLO QTVVW"
status=0
ok() { echo "ok   $1"; }
fail() { echo "FAIL $1: $2"; status=1; }

rm -rf "$work"
mkdir -p "$work"
log="$work/log.txt"

# --- The zip's contents.
zip="$dist/$name.zip"
if [ ! -f "$zip" ]; then
  fail "package" "no $zip"
  exit 1
fi
missing=""
listing=$(unzip -Z1 "$zip")
for f in bin/viewer.exe include/vovav/vovav.h include/vovav/kit.h docs/host-guide.md docs/examples/c_host.c \
         docs/examples/direct_call.c \
         LICENSE THIRD-PARTY-NOTICES.txt $(for d in $dlls; do echo bin/$d.dll lib/$d.def lib/$d.lib lib/lib$d.dll.a; done); do
  grep -qxF "$name/$f" <<<"$listing" || missing="$missing $f"
done
[ -z "$missing" ] && ok "the zip holds the binaries, headers, import libraries, docs and licences" ||
  fail "zip contents" "missing$missing"
(cd "$work" && unzip -q "$zip")
pkg="$work/$name"

# --- The notices name every library that tools/deps.sh builds into the kit, at
# the version built (a library added there needs its licence text here too).
versions="$(bash "$top/tools/deps.sh" prefix)/versions.txt"
missing=""
while read -r lib lib_version _; do
  grep -qF "(Debian source package $lib $lib_version)" "$pkg/THIRD-PARTY-NOTICES.txt" || missing="$missing $lib=$lib_version"
done <"$versions"
[ -z "$missing" ] && ok "the third-party notices cover every library built into the kit" ||
  fail "third-party notices" "THIRD-PARTY-NOTICES.txt has no licence text for$missing (add the library's licence file from its Debian source package under a heading that ends \"(Debian source package NAME VERSION)\")"

# --- Every header alone, in C and C++.
bad=""
for h in "$pkg"/include/vovav/*.h; do
  base=$(basename "$h")
  printf '#include "vovav/%s"\n' "$base" >"$work/one.c"
  cp "$work/one.c" "$work/one.cpp"
  for std in c99 c11 c17; do
    i686-w64-mingw32-gcc -std=$std -Wall -Wextra -pedantic-errors -Werror -fsyntax-only -I "$pkg/include" "$work/one.c" \
      >>"$log" 2>&1 || bad="$bad $base:gcc-$std"
  done
  clang --target=i686-w64-mingw32 -std=c99 -Wall -Wextra -pedantic-errors -Werror -fsyntax-only -I "$pkg/include" \
    "$work/one.c" >>"$log" 2>&1 || bad="$bad $base:clang-c99"
  for std in c++11 c++17; do
    i686-w64-mingw32-g++ -std=$std -Wall -Wextra -pedantic-errors -Werror -fsyntax-only -I "$pkg/include" \
      "$work/one.cpp" >>"$log" 2>&1 || bad="$bad $base:g++-$std"
    clang++ --target=i686-w64-mingw32 -std=$std -Wall -Wextra -pedantic-errors -Werror -fsyntax-only \
      -I "$pkg/include" "$work/one.cpp" >>"$log" 2>&1 || bad="$bad $base:clang++-$std"
  done
done
[ -z "$bad" ] && ok "every header compiles alone as C99, C11, C17, C++11 and C++17 (gcc, clang)" ||
  fail "headers" "$bad"

# --- The Microsoft-style import libraries: one import by name per export.
exports_of() {
  i686-w64-mingw32-objdump -p "$1" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -nE 's/^[[:space:]]*\[ *[0-9]+\] ([A-Za-z_][A-Za-z_0-9@]*)$/\1/p' | LC_ALL=C sort
}
bad=""
for d in $dlls; do
  # Each import member names the DLL, how its import name follows from the
  # symbol (noprefix: without the "_"; undecorate: without "_" and "@N") and
  # the symbol.
  imports=$(llvm-readobj --coff-imports "$pkg/lib/$d.lib" 2>>"$log" | awk -v dll="$d.dll" '
    /^File: / { f = $2; type = "" }
    /^Name type: / { type = $3 }
    /^Symbol: / && f == dll && $2 !~ /^__imp_/ {
      n = $2
      if (type == "noprefix" || type == "undecorate") sub(/^_/, "", n)
      if (type == "undecorate") sub(/@[0-9]+$/, "", n)
      print n
    }' | LC_ALL=C sort)
  [ -n "$imports" ] && [ "$imports" = "$(exports_of "$pkg/bin/$d.dll")" ] || bad="$bad $d.lib"
done
# DEProc: the __stdcall symbol a caller links, imported by its plain name.
llvm-nm "$pkg/lib/VOVAV.lib" 2>>"$log" | grep -q ' __imp__DEProc@16$' || bad="$bad VOVAV.lib:__imp__DEProc@16"
[ -z "$bad" ] && ok "each .lib imports every export of its DLL by name" || fail "import libraries" "$bad"

# --- The example C host, built from the package alone, two ways.
i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -pedantic-errors -Werror -I "$pkg/include" \
  "$pkg/docs/examples/c_host.c" -L "$pkg/lib" -lQTVCH -o "$pkg/bin/c_host_mingw.exe" >>"$log" 2>&1 ||
  fail "C host with MinGW" "does not build (see $log)"
# And one that links the engine's own import library and calls DEProc directly.
i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -pedantic-errors -Werror -I "$pkg/include" \
  "$pkg/docs/examples/direct_call.c" -L "$pkg/lib" -lVOVAV -o "$pkg/bin/direct_call_mingw.exe" >>"$log" 2>&1 ||
  fail "direct call with MinGW" "does not build (see $log)"
# Microsoft-style: clang-cl and lld-link. There is no Windows SDK here, so the
# compiler reads MinGW's system headers (which need their compiler's macros)
# and the program starts through msvcrt.dll; the VOVAV side is the package's.
clang_cl=$(command -v clang-cl || ls /usr/lib/llvm-*/bin/clang-cl 2>/dev/null | tail -1)
mingw=/usr/i686-w64-mingw32
printf 'LIBRARY msvcrt.dll\nEXPORTS\n%s\n' "__getmainargs exit calloc free memset memcpy memchr strlen" | tr ' ' '\n' \
  >"$work/msvcrt.def"
if [ -n "$clang_cl" ] && command -v lld-link >/dev/null && (
    cd "$work" && cp "$pkg/docs/examples/c_host.c" "$top/tests/host/msvcrt_start.c" "$pkg/docs/examples/direct_call.c" . &&
    llvm-dlltool -m i386 -d msvcrt.def -l msvcrt.lib &&
    "$clang_cl" --target=i686-pc-windows-msvc /nologo /W4 /WX /GS- -D__GNUC__=4 -D__GNUC_MINOR__=2 -D_X86_ \
      -I "$pkg/include" -imsvc "$mingw/include" /c -- c_host.c msvcrt_start.c direct_call.c &&
    lld-link /nologo /subsystem:console /entry:HostStart /nodefaultlib /safeseh:no /out:"$pkg/bin/c_host_msvc.exe" \
      c_host.obj msvcrt_start.obj "$pkg/lib/QTVCH.lib" msvcrt.lib "$mingw/lib/libkernel32.a" "$mingw/lib/libuser32.a" &&
    lld-link /nologo /subsystem:console /entry:HostStart /nodefaultlib /safeseh:no \
      /out:"$pkg/bin/direct_call_msvc.exe" direct_call.obj msvcrt_start.obj "$pkg/lib/VOVAV.lib" msvcrt.lib \
      "$mingw/lib/libkernel32.a"
  ) >>"$log" 2>&1; then
  :
else
  fail "C host with clang-cl" "does not build (see $log)"
fi
for host in c_host_mingw c_host_msvc; do
  [ -f "$pkg/bin/$host.exe" ] || continue
  if (cd "$pkg/bin" && timeout 120 wine "$host.exe" "$(winepath -w "$sample")") >"$work/$host.txt" 2>>"$log" &&
    tr -d '\r' <"$work/$host.txt" | diff "$expected" - >>"$log"; then
    ok "$host.exe (built from the package) lists the sample"
  else
    fail "$host.exe" "did not list the sample as expected (see $log)"
  fi
done
for host in direct_call_mingw direct_call_msvc; do
  [ -f "$pkg/bin/$host.exe" ] || continue
  if (cd "$pkg/bin" && timeout 120 wine "$host.exe") >>"$log" 2>&1; then
    ok "$host.exe calls DEProc through the engine's import library"
  else
    fail "$host.exe" "DEProc through the import library did not answer the record sizes"
  fi
done

# --- The installer, in a prefix of its own; menu entries Wine would make for
# the Start menu go to a scratch home.
msi="$dist/vovav-viewer-$version.msi"
export WINEPREFIX="$work/msiprefix"
export XDG_DATA_HOME="$work/xdg-data" XDG_CONFIG_HOME="$work/xdg-config"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
bash "$top/tools/wine_prefix.sh" >>"$log" 2>&1
wineserver -w
# What the system changes on its own (temporary files, the installer's own
# cache folder) is not the package's.
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows/temp -prune -o -path './users/*/Temp' -prune -o \
    ! -path ./windows/Installer -print | LC_ALL=C sort)
}
snapshot >"$work/before.txt"
installed="C:\\Program Files\\VOVAV"
msi_log="$work/msiexec-install.log"
if [ -f "$msi" ] && timeout 300 wine msiexec /i "$(winepath -w "$msi")" /qn /l*v "$(winepath -w "$msi_log")" >>"$log" 2>&1; then
  dir=$(winepath -u "$installed")
  lnk=$(find "$WINEPREFIX/drive_c" -name 'VOVAV Archive Viewer.lnk' | head -1)
  progid=$(wine reg query 'HKCR\.zip\OpenWithProgids' /v VOVAV.Archive 2>>"$log")
  command=$(wine reg query 'HKCR\VOVAV.Archive\shell\open\command' 2>>"$log")
  if [ -f "$dir/viewer.exe" ] && [ -f "$dir/VOVAV.dll" ] && [ -f "$dir/THIRD-PARTY-NOTICES.txt" ] && [ -n "$lnk" ] &&
    grep -q VOVAV.Archive <<<"$progid" && grep -qF 'C:\Program Files\VOVAV\viewer.exe' <<<"$command"; then
    ok "the MSI installs the viewer under Program Files, a Start menu entry and Open with"
  else
    fail "MSI install" "files, shortcut or registration missing (see $log)"
  fi
  # The same listing as the package's own viewer gives.
  (cd "$pkg/bin" && timeout 120 wine viewer.exe --list "$(winepath -w "$sample")") >"$work/package-list.txt" 2>>"$log"
  if timeout 120 wine "$installed\\viewer.exe" --list "$(winepath -w "$sample")" >"$work/installed-list.txt" 2>>"$log" &&
    grep -q readme.txt "$work/installed-list.txt" && cmp -s "$work/package-list.txt" "$work/installed-list.txt"; then
    ok "the installed viewer lists the sample"
  else
    fail "installed viewer" "did not list the sample as expected (see $work/installed-list.txt)"
  fi
  timeout 300 wine msiexec /x "$(winepath -w "$msi")" /qn >>"$log" 2>&1 || fail "MSI uninstall" "msiexec /x failed"
  wineserver -w
  snapshot >"$work/after.txt"
  left=$(LC_ALL=C comm -13 "$work/before.txt" "$work/after.txt")
  reg=$(grep -il 'vovav' "$WINEPREFIX"/*.reg)
  if [ -z "$left" ] && [ -z "$reg" ] && [ ! -e "$dir" ]; then
    ok "the uninstall leaves nothing of the viewer"
  else
    fail "MSI uninstall" "left behind: $left $reg"
  fi
else
  fail "MSI install" "msiexec /i failed (see $msi_log)"
fi
wineserver -k >/dev/null 2>&1
exit $status
