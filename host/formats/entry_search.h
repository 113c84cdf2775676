// Finding entries by a part of their name or path: the text looked for is
// compared with an entry's whole path (directory and name, '/' between),
// letters of the basic Latin alphabet in either case alike, so "src/ma" finds
// src/main.c and "MAIN" finds it too. Byte-level: no system call.
#pragma once

#include <stdint.h>

#include <string>

// The text looked for, in the form the comparison takes: '\' as '/', letters in
// lower case. Empty finds nothing.
std::string SearchKey(const std::string& text);

// Whether an entry record (the kit's fields: tag, a byte, length, a byte, data)
// has the key in its path: its directory, a '/' and its name.
bool RecordHasKey(const uint8_t* record, uint32_t length, const std::string& key);
