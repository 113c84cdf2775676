// What the byte-level text rules need to know of the process's ANSI code page,
// and the characters of a text that draw nothing or act on the layout instead
// of showing. Nothing here calls the system: the Win32 side fills a CodePage
// once (ProcessCodePage) and hands it to the rules.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct CodePage {
    bool utf8;                    // the code page is UTF-8 (65001): characters are UTF-8 sequences
    bool (*isLeadByte)(uint8_t);  // a double-byte code page's lead bytes; null in the others
    bool latinSuperscripts;       // the bytes 0xB9, 0xB2 and 0xB3 are the digits ¹, ² and ³ (1252 and its kin)
};

// A single-byte code page with the Latin superscript digits (1252), and UTF-8.
CodePage SingleByteCodePage();
CodePage Utf8CodePage();

// The length in bytes of the character that starts at text (not at its end): a
// double-byte pair counts 2 (a lead byte followed by a byte from 0x40 up other
// than 0x7F), a well-formed UTF-8 sequence its length, and any other byte 1.
// Never steps over the terminator.
size_t CharLengthAt(const CodePage& cp, const char* text);

// A character that shows nothing of itself or acts on the layout, which a name
// can use to look like another: the control characters 0x01 to 0x1F and 0x7F in
// every code page; in UTF-8 also the C1 controls (U+0080 to U+009F), the
// bidirectional controls and marks (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069), the zero-width and invisible format characters (U+00AD,
// U+180E, U+200B to U+200D, U+2060 to U+2064, U+206A to U+206F, U+FEFF) and
// the line and paragraph separators (U+2028, U+2029).
// Answers the character's length in bytes and its value, or 0 when the
// character at text is an ordinary one.
size_t HiddenCharAt(const CodePage& cp, const char* text, uint32_t* value);

// The code page of the process (Win32 side only).
CodePage ProcessCodePage();
