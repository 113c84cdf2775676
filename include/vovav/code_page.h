/* What the byte-level text rules need to know of the process's ANSI code page,
   and the characters of a text that draw nothing or act on the layout instead
   of showing. The engine marks such characters wherever it draws a name; a host
   that shows names of its own (a folder tree, a title) can mark them the same
   way with these rules and those of visible_text.h. Nothing here calls the
   system: process_code_page.h fills a CodePage once on Windows. C and C++. */
#ifndef VOVAV_CODE_PAGE_H
#define VOVAV_CODE_PAGE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

typedef struct CodePage {
    bool utf8;                   /* the code page is UTF-8 (65001): characters are UTF-8 sequences */
    bool (*isLeadByte)(uint8_t); /* a double-byte code page's lead bytes; null in the others */
    bool latinSuperscripts;      /* the bytes 0xB9, 0xB2 and 0xB3 are the digits ¹, ² and ³ (1252 and its kin) */
} CodePage;

static inline CodePage MakeCodePage(bool utf8, bool (*isLeadByte)(uint8_t), bool latinSuperscripts) {
    CodePage cp;
    cp.utf8 = utf8;
    cp.isLeadByte = isLeadByte;
    cp.latinSuperscripts = latinSuperscripts;
    return cp;
}

/* A single-byte code page with the Latin superscript digits (1252), and UTF-8. */
static inline CodePage SingleByteCodePage(void) { return MakeCodePage(false, NULL, true); }
static inline CodePage Utf8CodePage(void) { return MakeCodePage(true, NULL, false); }

static inline bool IsUtf8Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

/* A well-formed UTF-8 sequence at s: its length and value, or 0 (a stray
   continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short,
   the terminator). */
static inline size_t DecodeUtf8(const uint8_t* s, uint32_t* value) {
    uint8_t b = s[0];
    size_t length, i;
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
    for (i = 1; i < length; i++) {
        if (!IsUtf8Continuation(s[i])) return 0; /* the terminator included */
        v = (v << 6) | (uint32_t)(s[i] & 0x3F);
    }
    if (v < minimum || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *value = v;
    return length;
}

/* The length in bytes of the character that starts at text (not at its end): a
   double-byte pair counts 2 (a lead byte followed by a byte from 0x40 up other
   than 0x7F), a well-formed UTF-8 sequence its length, and any other byte 1.
   Never steps over the terminator. */
static inline size_t CodePageCharLength(const CodePage* cp, const char* text) {
    const uint8_t* s = (const uint8_t*)text;
    if (!s[0]) return 0;
    if (cp->utf8) {
        uint32_t value;
        size_t n = DecodeUtf8(s, &value);
        return n ? n : 1;
    }
    /* No double-byte code page has a trail byte below 0x40 or at 0x7F, so a
       control character after a lead byte is a character of its own. */
    if (cp->isLeadByte && cp->isLeadByte(s[0]) && s[1] >= 0x40 && s[1] != 0x7F) return 2;
    return 1;
}

static inline bool IsHiddenCodePoint(uint32_t c) {
    if (c < 0x20 || c == 0x7F) return true;
    if (c >= 0x80 && c <= 0x9F) return true;
    if (c == 0x00AD || c == 0x061C || c == 0x180E || c == 0xFEFF) return true;
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x2066 && c <= 0x206F);
}

/* A character that shows nothing of itself or acts on the layout, which a name
   can use to look like another: the control characters 0x01 to 0x1F and 0x7F in
   every code page; in UTF-8 also the C1 controls (U+0080 to U+009F), the
   bidirectional controls and marks (U+061C, U+200E, U+200F, U+202A to U+202E,
   U+2066 to U+2069), the zero-width and invisible format characters (U+00AD,
   U+180E, U+200B to U+200D, U+2060 to U+2064, U+206A to U+206F, U+FEFF) and
   the line and paragraph separators (U+2028, U+2029).
   Answers the character's length in bytes and its value, or 0 when the
   character at text is an ordinary one. */
static inline size_t CodePageHiddenChar(const CodePage* cp, const char* text, uint32_t* value) {
    const uint8_t* s = (const uint8_t*)text;
    uint32_t c;
    size_t n;
    if (!s[0]) return 0;
    if (s[0] < 0x20 || s[0] == 0x7F) {
        *value = s[0];
        return 1;
    }
    if (!cp->utf8 || s[0] < 0x80) return 0;
    n = DecodeUtf8(s, &c);
    if (!n || !IsHiddenCodePoint(c)) return 0;
    *value = c;
    return n;
}

#ifdef __cplusplus
/* The same rules for C++ callers that hold the code page by reference. */
static inline size_t CharLengthAt(const CodePage& cp, const char* text) { return CodePageCharLength(&cp, text); }
static inline size_t HiddenCharAt(const CodePage& cp, const char* text, uint32_t* value) {
    return CodePageHiddenChar(&cp, text, value);
}
#endif

#endif
