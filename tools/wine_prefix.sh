#!/usr/bin/env bash
# Prepares the Wine prefix named by WINEPREFIX without ever waiting for a person:
# no Mono or Gecko installer is offered while it is made.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEARCH=${WINEARCH:-win32}
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i
  wineserver -w
fi
