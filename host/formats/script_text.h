// Text that a scripted run writes for a terminal or another program: each
// control character written as a backslash escape (\t, \n, \033 ...), so that
// one line stays one line and no byte of a name acts on the terminal.
// Byte-level: no system call.
#pragma once

#include <string>

// utf8: the text is in UTF-8, whose C1 controls (U+0080 to U+009F) are
// escaped byte by byte as well. backslashes: a backslash is written as \\ so
// that the escapes read back unambiguously; a field whose backslashes are
// separators keeps them.
std::string EscapeControls(const std::string& text, bool utf8, bool backslashes = true);
// The same escaped text appended to *out, for building long texts in one string.
void AppendEscaped(std::string* out, const char* text, size_t length, bool utf8, bool backslashes = true);
