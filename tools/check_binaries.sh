#!/usr/bin/env bash
# Checks the binary conventions of the built DLLs: VOVAV.dll exports DEProc
# undecorated and imports from the host libraries exactly the functions of the
# protocol, and every DLL depends only on system DLLs and on each other.
# Prints one line per check, "ok" or "FAIL", and exits non-zero on a failure.
set -uo pipefail
bin=${1:?usage: check_binaries.sh BIN_DIR}
objdump=i686-w64-mingw32-objdump
status=0
check() {  # check NAME CONDITION-RESULT DETAIL
  if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1: $3"; status=1; fi
}

dump=$($objdump -p "$bin/VOVAV.dll")
# A here-string, not a pipe: grep -q stops reading at the first match, and the
# writer's broken pipe would fail the check under pipefail.
grep -q 'file format pei-i386' <<<"$dump"
check "VOVAV.dll is PE32 for i386" $? "not pei-i386"
exports=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -oE '\[ *[0-9]+\] [A-Za-z_@0-9]+' | awk '{print $NF}')
[ "$exports" = "DEProc" ]
check "VOVAV.dll exports DEProc alone, undecorated" $? "exports: $exports"

# Imports per DLL: lines after "DLL Name: X" up to the next DLL.
imports_of() {
  echo "$dump" | awk -v dll="$1" '
    /DLL Name:/ { cur = $3; next }
    cur == dll && /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[A-Za-z_]/ { print $3 }' | sort | tr '\n' ' '
}
ch_imports=$(imports_of QTVCH.dll)
[ -n "$ch_imports" ]
check "VOVAV.dll imports from QTVCH.dll by name" $? "no named imports"
allowed_ch="CHDoFilterSpecial CHGetChunk CHGetSecData CHLockSectionInfo CHTotalChunks CHUnlockSectionInfo"
for f in $(imports_of QTVCH.dll); do
  case " $allowed_ch " in *" $f "*) ;; *) check "VOVAV.dll imports only protocol functions of QTVCH" 1 "$f"; esac
done
for f in $(imports_of QTVLO.dll); do [ "$f" = LOGetString ] || check "QTVLO import" 1 "$f"; done
for f in $(imports_of QTVVW.dll); do [ "$f" = VWOLECopyStorageForArchive ] || check "QTVVW import" 1 "$f"; done

system_dlls="KERNEL32.dll USER32.dll GDI32.dll COMDLG32.dll ADVAPI32.dll msvcrt.dll ole32.dll OLEAUT32.dll SHELL32.dll COMCTL32.dll api-ms-win-crt"
for dll in VOVAV QTVCH QTVLO QTVVW; do
  deps=$($objdump -p "$bin/$dll.dll" | awk '/DLL Name:/ {print $3}')
  bad=""
  for d in $deps; do
    case "$d" in
      QTVCH.dll|QTVLO.dll|QTVVW.dll|VOVAV.dll) ;;
      *) echo " $system_dlls " | grep -qiF " $d " || case "$d" in api-ms-win-*) ;; *) bad="$bad $d";; esac ;;
    esac
  done
  [ -z "$bad" ]
  check "$dll.dll depends only on system DLLs and the kit" $? "$bad"
done
exit $status
