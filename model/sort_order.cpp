// Comparing two list lines for the sorted list box, and refilling the list after
// the sort order changed.
#include <windows.h>
#include <string.h>

#include "base/display_record.h"
#include "model/entry_access.h"
#include "model/entry_fields.h"
#include "model/listing.h"
#include "model/sort_flags.h"
#include "model/sort_order.h"
#include "vovav/protocol.h"

static int16_t Sign(int32_t d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// A missing name reads as the empty text.
static void CopyName(ArchiveDisplay* rec, uint16_t entry, char out[256]) {
    EntryLookup lookup;
    LocateEntry(entry, rec, &lookup);
    lookup.fieldBuffer[0] = 0;
    GetEntryField(lookup.range, lookup.fieldBuffer, ARCF_NAME, 1);
    memcpy(out, lookup.fieldBuffer, 256);
    out[255] = 0;
    ReleaseEntry(rec, &lookup);
}

// The first entry's name is copied out before the second is located; the
// second one's is compared where it was read, before its lookup is released.
static int16_t CompareNames(ArchiveDisplay* rec, uint16_t e1, uint16_t e2) {
    char name1[256];
    CopyName(rec, e1, name1);
    EntryLookup lookup;
    LocateEntry(e2, rec, &lookup);
    char* name2 = (char*)lookup.fieldBuffer;
    name2[0] = 0;
    GetEntryField(lookup.range, name2, ARCF_NAME, 1);
    if (strnlen(name2, 256) == 256) name2[255] = 0;
    int16_t order = Sign(lstrcmpA(name1, name2));
    ReleaseEntry(rec, &lookup);
    return order;
}

// A missing or short number field reads as 0.
static uint32_t ReadNumberKey(ArchiveDisplay* rec, uint16_t entry, uint8_t tag) {
    EntryLookup lookup;
    LocateEntry(entry, rec, &lookup);
    uint32_t key;
    ReadNumberField(lookup.range, tag, &key);
    ReleaseEntry(rec, &lookup);
    return key;
}

// The size as the user reads it, one more than the whole size so that the
// reserved size (no size known) sorts before every real one, also before 0; a
// missing size reads as 0 bytes. Sizes compare unsigned and whole: entries of
// 2 GiB and more sort after the smaller ones, those of 4 GiB and more by their
// true size.
static uint64_t ReadSizeKey(ArchiveDisplay* rec, uint16_t entry) {
    EntryLookup lookup;
    LocateEntry(entry, rec, &lookup);
    uint32_t stored = 0;
    ReadNumberField(lookup.range, ARCF_SIZE, &stored);
    uint64_t size = stored;
    if (stored != SIZE_RESERVED) ReadEntrySize(lookup.range, &size);
    ReleaseEntry(rec, &lookup);
    return stored == SIZE_RESERVED ? 0 : size + 1;
}

// The comparison of the ascending order; the descending flag turns it round.
static int16_t CompareAscending(ArchiveDisplay* rec, uint32_t order, const COMPAREITEMSTRUCT* compare) {
    uint16_t e1 = (uint16_t)compare->itemData1;
    uint16_t e2 = (uint16_t)compare->itemData2;
    switch (order) {
    case SORT_INTERNAL: {
        int32_t a = (int32_t)compare->itemData1, b = (int32_t)compare->itemData2;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    case SORT_NAME: return CompareNames(rec, e1, e2);
    case SORT_SIZE: {
        uint64_t a = ReadSizeKey(rec, e1);
        uint64_t b = ReadSizeKey(rec, e2);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    case SORT_DATETIME: {
        // Packed dates and times rise with the calendar as unsigned 16-bit values.
        uint16_t d1 = (uint16_t)ReadNumberKey(rec, e1, ARCF_DATE);
        uint16_t d2 = (uint16_t)ReadNumberKey(rec, e2, ARCF_DATE);
        if (d1 != d2) return d1 < d2 ? -1 : 1;
        uint16_t t1 = (uint16_t)ReadNumberKey(rec, e1, ARCF_TIME);
        uint16_t t2 = (uint16_t)ReadNumberKey(rec, e2, ARCF_TIME);
        return t1 < t2 ? -1 : (t1 > t2 ? 1 : 0);
    }
    default:
        return 0;
    }
}

int16_t CompareEntries(ArchiveDisplay* rec, const COMPAREITEMSTRUCT* compare) {
    if (!compare) return 0;
    int16_t order = CompareAscending(rec, SortKeyOf(rec->sortOrder), compare);
    return IsDescending(rec->sortOrder) ? (int16_t)-order : order;
}

uint32_t ResortList(ArchiveDisplay* rec) {
    rec->host.getOption(&rec->host, OPT_ARCSORT, 0, &rec->sortOrder);
    SendMessageA(rec->listBox, WM_SETREDRAW, FALSE, 0);
    SendMessageA(rec->listBox, LB_RESETCONTENT, 0, 0);
    rec->entryCount = 0;
    for (int16_t c = 0; c < rec->chunkCount; c++) ListChunk(rec, c);
    SendMessageA(rec->listBox, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(rec->listBox, nullptr, TRUE);
    UpdateWindow(rec->listBox);
    return 0;
}
