#include <windows.h>

#include "host/ole/storage_names.h"

std::wstring WideFromAnsi(const char* text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &w[0], n);
    w.resize((size_t)n - 1);
    return w;
}

// The length of the character at text in the process's code page.
static size_t AnsiCharLength(UINT acp, const char* text, size_t available) {
    size_t step = 1;
    if (acp == CP_UTF8) {
        while (step < available && ((BYTE)text[step] & 0xC0) == 0x80) step++;
    } else if (IsDBCSLeadByteEx(acp, (BYTE)text[0]) && available > 1) {
        step = 2;
    }
    return step;
}

std::string AnsiStorageName(const wchar_t* name) {
    char out[512];
    const UINT acp = GetACP();
    // UTF-8 holds every character, and takes no best-fit flag (the call would fail).
    const DWORD flags = acp == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    int n = WideCharToMultiByte(CP_ACP, flags, name, -1, out, sizeof out, nullptr, nullptr);
    if (n <= 0) return std::string();
    size_t length = (size_t)n - 1, kept = 0;
    while (kept < length) {
        size_t step = AnsiCharLength(acp, out + kept, length - kept);
        if (kept + step > STORAGE_NAME_MAX) break;
        kept += step;
    }
    return std::string(out, kept);
}
