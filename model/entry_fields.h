// An entry's fields as the renderers read them: one reader for the on-screen
// line, the clipboard text, the printout, the file description of an extraction
// and the sort keys. Each renderer keeps its own rules for what it shows.
// Byte-level: no system call.
#pragma once

#include <stdint.h>

#include "model/entry_record.h"

// A field holds at most 255 bytes behind its header: a text field with its
// terminator always fits.
enum : uint32_t { FIELD_TEXT_ROOM = 256 };

// A number field (date, time, size, code): its first bytes as a little-endian
// value, a field shorter than the value padded with zeros. False, with 0, when
// the field is missing or empty.
bool ReadNumberField(const EntryRange& range, uint8_t tag, uint32_t* value);
// The entry's size as the user reads it: ARCF_SIZE64 when the record has it
// (an entry of 4 GiB or more), else ARCF_SIZE. False, with 0, when it has neither.
bool ReadEntrySize(const EntryRange& range, uint64_t* size);

struct EntryFields {
    char name[FIELD_TEXT_ROOM];     // empty when the record has no name
    bool hasDate, hasTime, hasSize, hasCode;
    uint16_t date, time, code;
    uint32_t size;                  // ARCF_SIZE as stored (SIZE_RESERVED is a text)
    uint64_t wholeSize;             // the size shown: ARCF_SIZE64 when present, else size
    char path[FIELD_TEXT_ROOM];     // '/' already shown as '\'; empty when missing
    int16_t textLength;             // 0: no free text (missing or of length 0)
    char text[FIELD_TEXT_ROOM];     // up to its first 0 byte
};

// Reads every field of one record; an empty range reads as a record without
// fields.
void ReadEntryFields(const EntryRange& range, EntryFields* fields);

// Every '/' of the text becomes '\'.
void BackslashPath(char* path);
