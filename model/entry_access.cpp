// Locating one entry's record through the chunk library and the chunk table.
#include <windows.h>
#include <string.h>

#include "base/display_record.h"
#include "model/entry_access.h"
#include "vovav/host_libs.h"
#include "vovav/protocol.h"

void ReadSectionInfo(ArchiveDisplay* rec, uint8_t info[SECTION_INFO_SIZE]) {
    const uint8_t* p = (const uint8_t*)CHLockSectionInfo(rec->host.filterHandle, rec->host.sectionNumber);
    if (p) memcpy(info, p, SECTION_INFO_SIZE);
    else memset(info, 0, SECTION_INFO_SIZE);
    CHUnlockSectionInfo(rec->host.filterHandle, rec->host.sectionNumber);
}

// Rows 0..lastChunk: the listing checked each listed row against the table's
// size when it listed the chunk, and the table only grows.
int32_t ListedRowCount(ArchiveDisplay* rec) {
    int32_t rows = (int32_t)rec->lastChunk + 1;
    return rows > 0 ? rows : 0;
}

int16_t FindChunkRow(const uint8_t* table, ArchiveDisplay* rec, int16_t entry) {
    int32_t row = FindRowInTable(table, ListedRowCount(rec), entry, &rec->extra.rowSearch);
    if (row >= 0) return (int16_t)row;
    if (!(rec->flags & FLAG_SECTION_COMPLETE) && rec->host.readAhead) rec->host.readAhead(&rec->host);
    return -1;
}

// Stands in for the field buffer when it cannot be locked, so that a reader
// always has somewhere to copy fields to, and finds them all missing.
static uint8_t g_spareFieldBuffer[FIELD_BUFFER_SIZE];

static void ClearLookup(EntryLookup* lookup) {
    lookup->fieldBuffer = g_spareFieldBuffer;
    lookup->range.start = lookup->range.end = lookup->range.limit = nullptr;
    lookup->heldField = lookup->heldTable = lookup->heldChunk = nullptr;
}

uint32_t LocateEntry(uint16_t entry, ArchiveDisplay* rec, EntryLookup* lookup) {
    ClearLookup(lookup);
    uint8_t* field = rec->fieldBuffer ? (uint8_t*)GlobalLock(rec->fieldBuffer) : nullptr;
    if (!field) return 0;
    lookup->fieldBuffer = field;
    lookup->heldField = rec->fieldBuffer;

    const uint8_t* table = rec->chunkTable ? (const uint8_t*)GlobalLock(rec->chunkTable) : nullptr;
    if (!table) {
        GlobalUnlock(lookup->heldField);
        lookup->heldField = nullptr;
        lookup->fieldBuffer = g_spareFieldBuffer;
        return 0;
    }
    lookup->heldTable = rec->chunkTable;

    int16_t row = FindChunkRow(table, rec, (int16_t)entry);
    if (row < 0) return 0;
    ChunkRow r = ReadChunkRow(table, row);

    HGLOBAL chunkHandle = (HGLOBAL)CHGetChunk(rec->chunkSection, (uint32_t)row, rec->chunkFilter);
    rec->currentChunk = chunkHandle;
    // Its size was checked when its entries were listed (ListChunk).
    const uint8_t* chunk = chunkHandle ? (const uint8_t*)GlobalLock(chunkHandle) : nullptr;
    if (!chunk) {
        GlobalUnlock(lookup->heldTable);
        GlobalUnlock(lookup->heldField);
        lookup->heldTable = lookup->heldField = nullptr;
        lookup->fieldBuffer = g_spareFieldBuffer;
        return 0;
    }
    lookup->heldChunk = chunkHandle;
    lookup->range = RecordRange(chunk, r.first, r.last, (int16_t)entry);
    return 1;
}

int16_t GetEntryField(const EntryRange& range, void* dest, uint16_t tag, uint32_t terminate) {
    if (!range.start || tag > 0xFF) return 0;
    return ReadEntryField(range, (uint8_t*)dest, (uint8_t)tag, terminate);
}

uint32_t ReleaseEntry(ArchiveDisplay* rec, EntryLookup* lookup) {
    (void)rec;
    if (lookup->heldField) GlobalUnlock(lookup->heldField);
    if (lookup->heldTable) GlobalUnlock(lookup->heldTable);
    if (lookup->heldChunk) GlobalUnlock(lookup->heldChunk);
    ClearLookup(lookup);
    return 0;
}
