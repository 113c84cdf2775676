/* The process's ANSI code page as the text rules of code_page.h take it
   (Windows only). C and C++. */
#ifndef VOVAV_PROCESS_CODE_PAGE_H
#define VOVAV_PROCESS_CODE_PAGE_H

#include <windows.h>

#include "vovav/code_page.h"

static inline bool IsAnsiLeadByte(uint8_t b) { return IsDBCSLeadByte(b) != 0; }

/* Whether the code page reads 0xB9, 0xB2 and 0xB3 as the superscript digits. */
static inline bool AnsiHasLatinSuperscripts(void) {
    const char bytes[] = "\xB9\xB2\xB3";
    WCHAR wide[3] = {0, 0, 0};
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, 3, wide, 3) != 3) return false;
    return wide[0] == 0x00B9 && wide[1] == 0x00B2 && wide[2] == 0x00B3;
}

static inline CodePage AskProcessCodePage(void) {
    CPINFO info;
    UINT acp = GetACP();
    if (acp == CP_UTF8) return Utf8CodePage();
    if (GetCPInfo(acp, &info) && info.MaxCharSize == 2) return MakeCodePage(false, IsAnsiLeadByte, false);
    return MakeCodePage(false, NULL, AnsiHasLatinSuperscripts());
}

/* A process's ANSI code page is fixed when it starts, so it is asked once (in
   each translation unit that asks). */
static inline CodePage ProcessCodePage(void) {
    static CodePage cp;
    static bool known = false;
    if (!known) {
        cp = AskProcessCodePage();
        known = true;
    }
    return cp;
}

#endif
