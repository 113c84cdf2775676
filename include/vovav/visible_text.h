/* Texts of an entry as they are shown on screen and on paper: a character that
   would show nothing or act on the layout (a line break in a name drawn in a
   one-line box, a right-to-left override that makes "exe.pdf" read "fdp.exe")
   is drawn as a visible mark instead. The clipboard text keeps the bytes.
   Byte-level: no system call. C and C++. */
#ifndef VOVAV_VISIBLE_TEXT_H
#define VOVAV_VISIBLE_TEXT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "vovav/code_page.h"

enum {
    /* A field's 255 bytes shown with marks: a mark is at most four times as
       long as its character ("^J" for one byte, "<U+0085>" for two). */
    VISIBLE_TEXT_SIZE = 4 * 255 + 1
};

/* The mark of a hidden character ("^J", "^?", "<U+202E>"); answers its length. */
static inline size_t HiddenCharMark(uint32_t value, char mark[9]) {
    static const char kHex[] = "0123456789ABCDEF";
    size_t n = 3;
    int digits, shift;
    if (value < 0x20 || value == 0x7F) {
        mark[0] = '^';
        mark[1] = value == 0x7F ? '?' : (char)('@' + value);
        mark[2] = 0;
        return 2;
    }
    memcpy(mark, "<U+", 3);
    digits = value > 0xFFFF ? (value > 0xFFFFF ? 6 : 5) : 4;
    for (shift = (digits - 1) * 4; shift >= 0; shift -= 4) mark[n++] = kHex[(value >> shift) & 0xF];
    mark[n++] = '>';
    mark[n] = 0;
    return n;
}

/* Writes text into out (outSize bytes, terminator included) with each hidden
   character (CodePageHiddenChar) replaced by its mark: a control character in
   caret notation ("^J" for a line feed, "^?" for 0x7F), any other as its code
   point ("<U+202E>"). A text that does not fit is cut before the first
   character or mark that would not fit whole. Answers the length written. */
static inline size_t MarkHiddenCharacters(const CodePage* cp, const char* text, char* out, size_t outSize) {
    size_t used = 0;
    const char* p;
    if (outSize == 0) return 0;
    for (p = text; *p;) {
        uint32_t value;
        char mark[9];
        const char* piece = p;
        size_t advance = CodePageHiddenChar(cp, p, &value);
        size_t n = advance;
        if (advance) {
            n = HiddenCharMark(value, mark);
            piece = mark;
        } else {
            n = advance = CodePageCharLength(cp, p);
        }
        if (used + n > outSize - 1) break;
        memcpy(out + used, piece, n);
        used += n;
        p += advance;
    }
    out[used] = 0;
    return used;
}

#ifdef __cplusplus
static inline size_t ShowHiddenCharacters(const CodePage& cp, const char* text, char* out, size_t outSize) {
    return MarkHiddenCharacters(&cp, text, out, outSize);
}
#endif

#endif
