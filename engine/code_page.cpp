#include "engine/code_page.h"

CodePage SingleByteCodePage() { return CodePage{false, nullptr, true}; }
CodePage Utf8CodePage() { return CodePage{true, nullptr, false}; }

static bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// A well-formed UTF-8 sequence at text: its length and value, or 0 (a stray
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
static size_t DecodeUtf8(const uint8_t* s, uint32_t* value) {
    uint8_t b = s[0];
    size_t length;
    uint32_t v, minimum;
    if (b < 0x80) {
        *value = b;
        return b ? 1 : 0;
    } else if (b >= 0xC2 && b <= 0xDF) {
        length = 2, v = b & 0x1F, minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, v = b & 0x0F, minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, v = b & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; i++) {
        if (!IsContinuation(s[i])) return 0;  // the terminator included
        v = (v << 6) | (s[i] & 0x3F);
    }
    if (v < minimum || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *value = v;
    return length;
}

size_t CharLengthAt(const CodePage& cp, const char* text) {
    const uint8_t* s = (const uint8_t*)text;
    if (!s[0]) return 0;
    if (cp.utf8) {
        uint32_t value;
        size_t n = DecodeUtf8(s, &value);
        return n ? n : 1;
    }
    // No double-byte code page has a trail byte below 0x40 or at 0x7F, so a
    // control character after a lead byte is a character of its own.
    if (cp.isLeadByte && cp.isLeadByte(s[0]) && s[1] >= 0x40 && s[1] != 0x7F) return 2;
    return 1;
}

static bool IsHiddenCodePoint(uint32_t c) {
    if (c < 0x20 || c == 0x7F) return true;
    if (c >= 0x80 && c <= 0x9F) return true;
    switch (c) {
    case 0x00AD: case 0x061C: case 0x180E: case 0xFEFF:
        return true;
    default:
        break;
    }
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x2066 && c <= 0x206F);
}

size_t HiddenCharAt(const CodePage& cp, const char* text, uint32_t* value) {
    const uint8_t* s = (const uint8_t*)text;
    if (!s[0]) return 0;
    if (s[0] < 0x20 || s[0] == 0x7F) {
        *value = s[0];
        return 1;
    }
    if (!cp.utf8 || s[0] < 0x80) return 0;
    uint32_t c;
    size_t n = DecodeUtf8(s, &c);
    if (!n || !IsHiddenCodePoint(c)) return 0;
    *value = c;
    return n;
}
