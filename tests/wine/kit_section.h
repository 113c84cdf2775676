// A kit document's section read by the tests the way the engine reads it (the
// section information, the chunk table, the records of the chunks), and an
// entry extracted straight through the chunk library's CHDoFilterSpecial.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <map>
#include <string>

#include "vovav/host_libs.h"

uint16_t LittleU16(const uint8_t* p);

// The section information's type and flags words of section 0.
uint16_t SectionTypeOf(uint32_t filter);
uint16_t SectionFlagsOf(uint32_t filter);

// The entry number in the last row of section 0's chunk table; -1 without rows.
int LastListedEntry(uint32_t filter);

// Every entry of section 0 with its fields (the first of each tag).
typedef std::map<uint8_t, std::string> EntryFieldMap;
std::map<int16_t, EntryFieldMap> SectionEntries(uint32_t filter);

// One field of an entry; empty when it has none. The 16-bit value of a field,
// 0xFFFF when it is missing or shorter.
std::string EntryField(uint32_t filter, int16_t entry, uint8_t tag);
uint16_t EntryFieldU16(uint32_t filter, int16_t entry, uint8_t tag);

// Extracts entry into a new file at path through CHDoFilterSpecial, with the
// progress callback and the record value 0x1234; answers the result code
// (0xBEEF when the chunk library wrote none), and the reason the chunk library
// gave in reason when there is one. The file is opened with the access given.
uint16_t ExtractThroughKit(uint32_t filter, int16_t entry, const std::string& path, ExtractProgressFn progress,
                           std::string* reason = nullptr, DWORD access = GENERIC_WRITE);
