// Access to single entries of the section through the chunk library: the
// section information, the chunk-row search and the lookup of an entry's record.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "model/entry_record.h"

struct ArchiveDisplay;

// Copies the section information block, which the chunk library lends only
// between its lock and unlock (zeros when it lends none).
void ReadSectionInfo(ArchiveDisplay* rec, uint8_t info[SECTION_INFO_SIZE]);
// One lookup's locks and range. A reader holds one per LocateEntry and hands the
// same one back to ReleaseEntry, which gives back exactly what it still holds.
struct EntryLookup {
    uint8_t* fieldBuffer;   // the locked field buffer, or a spare one when it could not be locked
    EntryRange range;       // empty when the entry was not found
    HGLOBAL heldField;
    HGLOBAL heldTable;
    HGLOBAL heldChunk;
};
uint32_t LocateEntry(uint16_t entry, ArchiveDisplay* rec, EntryLookup* lookup);
int16_t GetEntryField(const EntryRange& range, void* dest, uint16_t tag, uint32_t terminate);
uint32_t ReleaseEntry(ArchiveDisplay* rec, EntryLookup* lookup);
int16_t FindChunkRow(const uint8_t* table, ArchiveDisplay* rec, int16_t entry);
// The rows of the chunk table that lookups search: 0..lastChunk.
int32_t ListedRowCount(ArchiveDisplay* rec);
