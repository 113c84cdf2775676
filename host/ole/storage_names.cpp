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

std::string AnsiStorageName(const wchar_t* name) {
    char out[512];
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, -1, out, sizeof out, nullptr, nullptr);
    if (n <= 0) return std::string();
    size_t length = (size_t)n - 1, kept = 0;
    while (kept < length) {
        size_t step = IsDBCSLeadByteEx(CP_ACP, (BYTE)out[kept]) && kept + 1 < length ? 2 : 1;
        if (kept + step > STORAGE_NAME_MAX) break;
        kept += step;
    }
    return std::string(out, kept);
}
