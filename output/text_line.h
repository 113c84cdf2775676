// One entry's fields as the clipboard text and the printout use them, and the
// clipboard line composed from them: the name, each present one of date, time
// and size behind its own tab, a tab and the code text, then the tab-led path
// and free text when present, CR LF. Byte-level: no system call.
#pragma once

#include <stdint.h>

#include "model/entry_record.h"

enum : uint32_t {
    // Room for the longest line: three 255-byte texts, the formatted values,
    // the tabs and CR LF come to well under this.
    ENTRY_LINE_MAX = 1024,
    FIELD_TEXT_ROOM = 256,
    // The clipboard block grows in these steps and keeps this much free
    // behind every line (room for the final two 0 bytes among others).
    TEXT_BLOCK_STEP = 1024,
    TEXT_BLOCK_RESERVE = 128,
};

struct EntryLineFields {
    char name[FIELD_TEXT_ROOM];     // empty when the record has no name
    bool hasDate, hasTime, hasSize, hasCode;
    uint16_t date, time, code;
    uint32_t size;
    char path[FIELD_TEXT_ROOM];     // '/' already shown as '\'; empty when missing
    int16_t textLength;             // 0: no free text (missing or of length 0)
    char text[FIELD_TEXT_ROOM];     // up to its first 0 byte
};

// Reads every field the line needs from one record; an empty range reads as a
// record without fields.
void ReadEntryLineFields(const EntryRange& range, EntryLineFields* fields);

// Every '/' of the text becomes '\'.
void BackslashPath(char* path);

// Writes the entry's clipboard line, ending in CR LF, into line (at least
// ENTRY_LINE_MAX bytes, NUL-terminated as well) and answers its length.
uint32_t ComposeEntryLine(const uint8_t intlSettings[32], const EntryLineFields& fields, char* line);

// The size the clipboard block must have before a line of lineLength bytes is
// appended behind used bytes: whole steps, enough for the line and then at
// least the reserve free behind it.
uint32_t GrownTextBlockSize(uint32_t blockSize, uint32_t used, uint32_t lineLength);
