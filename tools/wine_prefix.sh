#!/usr/bin/env bash
# Prepares the Wine prefix named by WINEPREFIX without ever waiting for a person:
# no Mono or Gecko installer is offered while it is made. Windows are left
# unmanaged: on a bare Xvfb display there is no window manager, and Wine would
# otherwise wait two seconds for one whenever a framed window is destroyed.
# Crashes end the program rather than start a debugger. The faces that the
# fonts of the engine and the viewer resolve to here (DejaVu Sans) are linked
# to a font with the CJK characters, so that names in those scripts show their
# glyphs instead of boxes.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEARCH=${WINEARCH:-win32}
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i
  wineserver -w
fi
if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # A crashing program ends instead of starting the debugger, which would wait.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 0 /f >/dev/null 2>&1
  wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1
  wineserver -w
fi
link_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
if ! grep -q '^"DejaVu Sans Bold"=.*wqy-microhei' "$WINEPREFIX/system.reg" 2>/dev/null; then
  for face in "DejaVu Sans" "DejaVu Sans Bold"; do
    wine reg add "$link_key" /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
  done
  wineserver -w
fi
