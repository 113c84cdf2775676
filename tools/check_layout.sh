#!/usr/bin/env bash
# Checks which folders the product's sources include from: the host kit and the
# viewer include nothing of the engine but the public headers (include/), the
# base folder includes only itself and include/, and engine/ (the entry point,
# the dispatch, open and close) stands above every subsystem: no folder below it
# includes it, and each subsystem includes only those below it. Prints "ok" or "FAIL" lines and exits non-zero on a failure.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
status=0
# includes_outside FOLDER ALLOWED-PREFIX...: the quoted includes of FOLDER's
# sources that start with none of the prefixes.
includes_outside() {
  local folder=$1
  shift
  local pattern
  pattern=$(printf '%s|' "$@")
  grep -rnoE '#include "[^"]+"' "$folder" --include='*.cpp' --include='*.h' --include='*.c' |
    grep -vE "#include \"(${pattern%|})" || true
}
check() {  # check NAME OFFENDING-LINES
  if [ -z "$2" ]; then echo "ok   $1"; else echo "FAIL $1:"; echo "$2" | sed 's/^/     /'; status=1; fi
}
check "host/ includes only host/ and include/" "$(includes_outside host host/ vovav/)"
check "base/ includes only base/ and include/" "$(includes_outside base base/ vovav/)"
below=$(for d in base model view extract output resources; do includes_outside "$d" base/ model/ view/ extract/ output/ resources/ vovav/; done)
check "nothing below engine/ includes it" "$below"
# The subsystems stand one above the other: entries (model/), the list view
# (view/), saving and opening (extract/), text and printing (output/); each
# includes only itself and the floors below it (with base/, resources/ and
# include/), never one above.
floors=(base model view extract output)
upward=$(for i in 1 2 3 4; do
  allowed=(resources/ vovav/)
  for j in $(seq 0 "$i"); do allowed+=("${floors[$j]}/"); done
  includes_outside "${floors[$i]}" "${allowed[@]}"
done)
check "model/, view/, extract/ and output/ include no floor above them" "$upward"
exit $status
