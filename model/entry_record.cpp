#include "model/entry_record.h"

#include <string.h>

ChunkRow ReadChunkRow(const uint8_t* table, int32_t row) {
    const uint8_t* p = table + (size_t)row * CHUNK_ROW_SIZE;
    ChunkRow r;
    r.flags = p[CHUNK_ROW_FLAGS];
    r.first = (int16_t)ReadU16(p + CHUNK_ROW_FIRST);
    r.last = (int16_t)ReadU16(p + CHUNK_ROW_LAST);
    return r;
}

static EntryRange EmptyRange(const uint8_t* chunk) {
    EntryRange r = {chunk, chunk, chunk};
    return r;
}

EntryRange RecordRange(const uint8_t* chunk, int16_t first, int16_t last, int16_t e) {
    if (first > last || e < first || e > last) return EmptyRange(chunk);
    int32_t k = (int32_t)e - first;
    int32_t count = (int32_t)last - first + 1;
    // The offset table grows down from the chunk's end; the lowest slot (the
    // last entry's) marks where the records must stop.
    int32_t lowestSlot = (int32_t)CHUNK_SIZE - 2 * count;
    if (lowestSlot <= 0) return EmptyRange(chunk);
    int32_t slot = (int32_t)CHUNK_SIZE - 2 - 2 * k;
    int32_t start = ReadU16(chunk + slot);
    if (start >= lowestSlot) return EmptyRange(chunk);

    int32_t end;
    if (e != last) {
        end = ReadU16(chunk + slot - 2);
        if (end > lowestSlot) end = lowestSlot;
        if (end < start) return EmptyRange(chunk);
        EntryRange r = {chunk + start, chunk + end, chunk + end};
        return r;
    }
    // The chunk's last record ends at the 0xFFFF terminator behind it.
    end = lowestSlot;
    for (int32_t p = start; p < lowestSlot; p++) {
        if (chunk[p] == 0xFF && chunk[p + 1] == 0xFF) {
            end = p + 1;
            break;
        }
    }
    EntryRange r = {chunk + start, chunk + end, chunk + lowestSlot};
    return r;
}

int16_t ReadEntryField(const EntryRange& range, uint8_t* dest, uint8_t tag, uint32_t terminate) {
    const uint8_t* p = range.start;
    while (p < range.end && p + FIELD_HEADER_SIZE <= range.limit) {
        uint8_t length = p[2];
        if (p[0] == tag) {
            if (p + FIELD_HEADER_SIZE + length > range.limit) return 0;
            memcpy(dest, p + FIELD_HEADER_SIZE, length);
            if (terminate) dest[length] = 0;
            return (int16_t)length;
        }
        p += FIELD_HEADER_SIZE + length;
    }
    return 0;
}

void ResetRowSearch(RowSearchState* state) {
    state->sortedRows = 0;
    state->hint = -1;
}

static bool RowHolds(const ChunkRow& r, int16_t e) { return r.first <= e && e <= r.last; }

// Extends the known-ascending prefix over rows that have become valid since.
static void ExtendSortedPrefix(const uint8_t* table, int32_t rowCount, RowSearchState* state) {
    if (state->sortedRows > rowCount) state->sortedRows = rowCount;
    while (state->sortedRows < rowCount) {
        ChunkRow r = ReadChunkRow(table, state->sortedRows);
        if (r.first > r.last) break;
        if (state->sortedRows > 0 && ReadChunkRow(table, state->sortedRows - 1).last >= r.first) break;
        state->sortedRows++;
    }
}

int32_t FindRowInTable(const uint8_t* table, int32_t rowCount, int16_t e, RowSearchState* state) {
    if (rowCount <= 0) return -1;
    ExtendSortedPrefix(table, rowCount, state);
    int32_t sorted = state->sortedRows;

    // Within the ascending prefix at most one row can hold e, and a row there
    // that holds it is also the first match of a plain scan.
    if (state->hint >= 0 && state->hint < sorted && RowHolds(ReadChunkRow(table, state->hint), e))
        return state->hint;
    int32_t lo = 0, hi = sorted - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        ChunkRow r = ReadChunkRow(table, mid);
        if (e < r.first) hi = mid - 1;
        else if (e > r.last) lo = mid + 1;
        else return state->hint = mid;
    }
    for (int32_t row = sorted; row < rowCount; row++) {
        if (RowHolds(ReadChunkRow(table, row), e)) return state->hint = row;
    }
    return -1;
}
