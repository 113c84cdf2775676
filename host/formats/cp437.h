// Text encodings met in archive headers: the original IBM PC code page 437 of
// ZIP names, Latin-1 of tar names that are not UTF-8, and UTF-8.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// The Unicode character of a code page 437 byte.
uint16_t Cp437ToUnicode(uint8_t byte);

// Code page 437 text as UTF-8.
std::string Cp437ToUtf8(const char* text, size_t length);

// Latin-1 (ISO 8859-1) text as UTF-8: each byte is the character of its value.
std::string Latin1ToUtf8(const char* text, size_t length);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF).
bool IsValidUtf8(const char* text, size_t length);

void AppendUtf8(std::string* out, uint32_t codePoint);
