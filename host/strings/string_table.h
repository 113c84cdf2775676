// The English texts behind the string numbers that the engine and the kit ask for.
#pragma once

#include <stdint.h>

// The text of a string number, or null when the table has none.
const char* LookupString(uint32_t number);

// Copies the text, cut to size - 1 bytes, and NUL-terminates it; an unknown
// number gives the empty text. Answers the length copied.
uint32_t CopyString(uint32_t number, char* dest, uint32_t size);
