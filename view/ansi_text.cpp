#include "view/ansi_text.h"

#include <windows.h>
#include <string.h>

#include <vector>

namespace {

// The UTF-16 form of a text: in a buffer of its own for the common short texts.
class WideText {
public:
    WideText(const char* text, int length) {
        if (length < 0) length = (int)strlen(text);
        length_ = 0;
        if (length == 0) return;
        wchar_t* out = small_;
        int room = (int)(sizeof small_ / sizeof small_[0]);
        // No code page needs more UTF-16 units than bytes.
        if (length > room) {
            large_.resize((size_t)length);
            out = large_.data();
            room = length;
        }
        length_ = MultiByteToWideChar(CP_ACP, 0, text, length, out, room);
        if (length_ < 0) length_ = 0;
    }
    const wchar_t* data() const { return large_.empty() ? small_ : large_.data(); }
    int length() const { return length_; }

private:
    wchar_t small_[512];
    std::vector<wchar_t> large_;
    int length_;
};

}  // namespace

int DrawAnsiText(HDC dc, const char* text, int length, RECT* rect, UINT flags) {
    WideText w(text, length);
    return DrawTextW(dc, w.data(), w.length(), rect, flags);
}

BOOL AnsiTextExtent(HDC dc, const char* text, int length, SIZE* size) {
    WideText w(text, length);
    return GetTextExtentPoint32W(dc, w.data(), w.length(), size);
}
