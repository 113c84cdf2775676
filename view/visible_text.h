// Texts of an entry as they are shown on screen and on paper: a character that
// would show nothing or act on the layout (a line break in a name drawn in a
// one-line box, a right-to-left override that makes "exe.pdf" read "fdp.exe")
// is drawn as a visible mark instead. The clipboard text keeps the bytes.
// Byte-level: no system call.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "engine/code_page.h"

enum : uint32_t {
    // A field's 255 bytes shown with marks: a mark is at most four times as
    // long as its character ("^J" for one byte, "<U+0085>" for two).
    VISIBLE_TEXT_SIZE = 4 * 255 + 1,
};

// Writes text into out (outSize bytes, terminator included) with each hidden
// character (HiddenCharAt) replaced by its mark: a control character in caret
// notation ("^J" for a line feed, "^?" for 0x7F), any other as its code point
// ("<U+202E>"). A text that does not fit is cut before the first character or
// mark that would not fit whole. Answers the length written.
size_t ShowHiddenCharacters(const CodePage& cp, const char* text, char* out, size_t outSize);
