/*
 * Looks up an entry in steps: ChunkRowOf finds its row and the range of entries in that chunk,
 * ChunkRecord uses the range to locate the record, and RecordField or RecordNumber searches the
 * record's bytes. ListableEntriesInOrder needs the table alone. The pointers handed out lead into
 * the caller's chunk, so they last only as long as its bytes do.
 */
#include "host/formats/chunk_records.h"

#include <string.h>

#include <algorithm>

#include "host/formats/chunk_builder.h"

namespace {

enum : uint32_t { FIELD_HEAD = 4, FIELD_LENGTH_AT = 2, OFFSET_BYTES = 2 };

int16_t ReadI16(const uint8_t* p) { return (int16_t)(uint16_t)(p[0] | (p[1] << 8)); }
uint32_t ReadOffset(const uint8_t* p) { return (uint32_t)(p[0] | (p[1] << 8)); }

// The first field with the tag, its data as long as the field says.
bool RawField(const uint8_t* record, uint32_t length, uint8_t tag, const uint8_t** data, uint32_t* size) {
    uint32_t at = 0;
    while (at + FIELD_HEAD <= length) {
        uint32_t n = record[at + FIELD_LENGTH_AT];
        // A field reaching past the record ends the search, even if its tag is not the one sought,
        // since no later field can be located.
        if (at + FIELD_HEAD + n > length) return false;
        if (record[at] == tag) {
            *data = record + at + FIELD_HEAD;
            *size = n;
            return true;
        }
        at += FIELD_HEAD + n;
    }
    return false;
}

}  // namespace

int32_t ChunkRowOf(const uint8_t* table, uint32_t rows, int16_t entry, int16_t* first, int16_t* last) {
    for (uint32_t row = 0; row < rows; row++) {
        const uint8_t* r = table + row * CHUNK_ROW_SIZE;
        int16_t a = ReadI16(r + CHUNK_ROW_FIRST), b = ReadI16(r + CHUNK_ROW_LAST);
        // The first matching row wins where rows overlap; a row with a above b matches nothing.
        if (a <= entry && entry <= b) {
            *first = a;
            *last = b;
            return (int32_t)row;
        }
    }
    return -1;
}

std::vector<int16_t> ListableEntriesInOrder(const uint8_t* table, uint32_t rows) {
    std::vector<int16_t> entries;
    bool ascending = true;
    for (uint32_t row = 0; row < rows; row++) {
        const uint8_t* r = table + row * CHUNK_ROW_SIZE;
        if (!(r[CHUNK_ROW_FLAGS] & CHUNK_ROW_LISTABLE)) continue;
        int16_t first = ReadI16(r + CHUNK_ROW_FIRST), last = ReadI16(r + CHUNK_ROW_LAST);
        if (first > last) continue;
        // Equality counts as out of order too: an entry held by two rows stays in the list twice,
        // and sorting puts the copies side by side.
        if (!entries.empty() && first <= entries.back()) ascending = false;
        // The counter is wider than an entry number because last may be 32767, which a 16-bit
        // counter could never exceed.
        for (int32_t e = first; e <= last; e++) entries.push_back((int16_t)e);
    }
    // Rows in the order of their entries, as the kit's filters make them,
    // need no sorting.
    if (!ascending) std::sort(entries.begin(), entries.end());
    return entries;
}

bool ChunkRecord(const uint8_t* chunk, int16_t first, int16_t last, int16_t entry, const uint8_t** record,
                 uint32_t* length) {
    if (first > last || entry < first || entry > last) return false;
    uint32_t k = (uint32_t)(entry - first), count = (uint32_t)(last - first) + 1;
    if (OFFSET_BYTES * count >= KIT_CHUNK_SIZE) return false;
    // The offsets grow down from the chunk's end; the records stop above them.
    uint32_t table = KIT_CHUNK_SIZE - OFFSET_BYTES * count;
    // For entry 12 of 10..14, k is 2 and count 5: the table starts at 4086 and the entry's offset
    // is at 4090.
    uint32_t slot = KIT_CHUNK_SIZE - OFFSET_BYTES * (k + 1);
    uint32_t start = ReadOffset(chunk + slot), end = table;
    if (start >= table) return false;
    // The next record's offset, one slot lower, ends this one. The last record has no such slot
    // and is searched for the terminator; without one it runs up to the table.
    if (entry != last) {
        end = ReadOffset(chunk + slot - OFFSET_BYTES);
        if (end > table) end = table;
    } else {
        // The last record ends at the 0xFF 0xFF behind it.
        for (uint32_t p = start; p + 1 < table; p++)
            if (chunk[p] == 0xFF && chunk[p + 1] == 0xFF) {
                end = p;
                break;
            }
    }
    if (end < start) return false;
    *record = chunk + start;
    *length = end - start;
    return true;
}

bool RecordField(const uint8_t* record, uint32_t length, uint8_t tag, const uint8_t** data, uint32_t* size) {
    if (!RawField(record, length, tag, data, size)) return false;
    // Text ends at its first zero byte, wherever that is: "ab", 0, "c" gives a size of 2.
    const void* nul = memchr(*data, 0, *size);
    if (nul) *size = (uint32_t)((const uint8_t*)nul - *data);
    return true;
}

bool RecordNumber(const uint8_t* record, uint32_t length, uint8_t tag, uint32_t* value) {
    const uint8_t* data;
    uint32_t size;
    *value = 0;
    // Uses RawField because numbers may contain zero bytes: 256 is stored as 00 01, which
    // RecordField would cut to nothing.
    if (!RawField(record, length, tag, &data, &size) || size == 0) return false;
    // Shorter fields are widened, so 34 12 gives 0x1234; bytes after the fourth are ignored.
    for (uint32_t i = 0; i < size && i < 4; i++) *value |= (uint32_t)data[i] << (8 * i);
    return true;
}
