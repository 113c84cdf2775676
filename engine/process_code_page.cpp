// The process's ANSI code page as the byte-level text rules take it.
#include <windows.h>

#include "engine/code_page.h"

static bool IsAnsiLeadByte(uint8_t b) { return IsDBCSLeadByte(b) != 0; }

// Whether the code page reads 0xB9, 0xB2 and 0xB3 as the superscript digits.
static bool HasLatinSuperscripts() {
    const char bytes[] = "\xB9\xB2\xB3";
    WCHAR wide[3] = {0, 0, 0};
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, 3, wide, 3) != 3) return false;
    return wide[0] == 0x00B9 && wide[1] == 0x00B2 && wide[2] == 0x00B3;
}

static CodePage AskCodePage() {
    CodePage cp = {false, nullptr, false};
    UINT acp = GetACP();
    if (acp == CP_UTF8) {
        cp.utf8 = true;
        return cp;
    }
    CPINFO info;
    if (GetCPInfo(acp, &info) && info.MaxCharSize == 2) cp.isLeadByte = IsAnsiLeadByte;
    else cp.latinSuperscripts = HasLatinSuperscripts();
    return cp;
}

// A process's ANSI code page is fixed when it starts, so it is asked once.
CodePage ProcessCodePage() {
    static const CodePage cp = AskCodePage();
    return cp;
}
