#!/usr/bin/env bash
# Writes, for each DLL a host links (VOVAV, QTVCH, QTVLO, QTVVW), a module
# definition of its exports (NAME.def), a MinGW import library (libNAME.dll.a)
# and a Microsoft-style import library (NAME.lib), both made from that .def.
#   tools/import_libs.sh BIN_DIR OUT_DIR
set -euo pipefail
bin=${1:?usage: import_libs.sh BIN_DIR OUT_DIR}
out=${2:?usage: import_libs.sh BIN_DIR OUT_DIR}
mkdir -p "$out"

# The names in a DLL's export table.
exports_of() {
  i686-w64-mingw32-objdump -p "$1" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -nE 's/^[[:space:]]*\[ *[0-9]+\] ([A-Za-z_][A-Za-z_0-9@]*)$/\1/p'
}

for dll in VOVAV QTVCH QTVLO QTVVW; do
  def="$out/$dll.def"
  {
    echo "LIBRARY $dll.dll"
    echo "EXPORTS"
    for name in $(exports_of "$bin/$dll.dll"); do
      # DEProc is __stdcall with four 32-bit arguments, exported undecorated:
      # the import libraries name the decorated symbol a caller refers to and
      # import it by its plain name. Every other export is __cdecl.
      if [ "$dll" = VOVAV ] && [ "$name" = DEProc ]; then echo "    DEProc@16"; else echo "    $name"; fi
    done
  } >"$def"
  # -k: an @N decoration is the symbol's, not the name the DLL exports.
  i686-w64-mingw32-dlltool -k -d "$def" -D "$dll.dll" -l "$out/lib$dll.dll.a"
  llvm-dlltool -m i386 -k -d "$def" -D "$dll.dll" -l "$out/$dll.lib"
done
