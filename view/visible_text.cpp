/*
 * Copies a text piece by piece, each a whole character or the mark for a hidden one, until the
 * text ends or a piece does not fit.
 */
#include "view/visible_text.h"

#include <string.h>

// The mark of a hidden character; answers its length.
static size_t MarkOf(uint32_t value, char mark[9]) {
    if (value < 0x20 || value == 0x7F) {
        mark[0] = '^';
        // Adding the value to '@' gives the letter: 0x0A becomes 'J'.
        mark[1] = value == 0x7F ? '?' : (char)('@' + value);
        mark[2] = 0;
        return 2;
    }
    static const char kHex[] = "0123456789ABCDEF";
    memcpy(mark, "<U+", 3);
    size_t n = 3;
    int digits = value > 0xFFFF ? (value > 0xFFFFF ? 6 : 5) : 4;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) mark[n++] = kHex[(value >> shift) & 0xF];
    mark[n++] = '>';
    mark[n] = 0;
    return n;
}

size_t ShowHiddenCharacters(const CodePage& cp, const char* text, char* out, size_t outSize) {
    // With no room for a terminator nothing is written; outSize - 1 below would wrap.
    if (outSize == 0) return 0;
    size_t used = 0;
    for (const char* p = text; *p;) {
        uint32_t value;
        char mark[9];
        const char* piece = p;
        size_t advance = HiddenCharAt(cp, p, &value);
        size_t n = advance;
        if (advance) {
            n = MarkOf(value, mark);
            piece = mark;
        } else {
            n = advance = CharLengthAt(cp, p);
        }
        if (used + n > outSize - 1) break;
        memcpy(out + used, piece, n);
        used += n;
        // A mark's length differs from its source: a line feed advances p by 1 but used by 2.
        p += advance;
    }
    out[used] = 0;
    return used;
}
