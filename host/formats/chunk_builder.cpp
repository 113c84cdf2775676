/*
 * Packs tagged fields into records and records into fixed-size chunks, and finds both again. A
 * record starts with RecordReset, takes its fields and is copied into the chunk by ChunkAddRecord,
 * which also notes its offset. ChunkReset must come before the first record and ChunkFinish after
 * the last. A field that does not fit marks the whole record, which ChunkAddRecord then refuses,
 * so the adding calls need no check of their own.
 */
#include "host/formats/chunk_builder.h"

#include <string.h>

void RecordReset(RecordBuilder* r) {
    r->length = 0;
    r->overflow = false;
}

void RecordAddField(RecordBuilder* r, uint8_t tag, const void* data, size_t length) {
    if (length > 255) length = 255;
    // The flag stays set until RecordReset, even if a later, smaller field fits.
    if (r->length + 4 + length > KIT_RECORD_MAX) {
        r->overflow = true;
        return;
    }
    uint8_t* p = r->bytes + r->length;
    p[0] = tag;
    p[1] = 0;
    p[2] = (uint8_t)length;
    p[3] = 0;
    if (length) memcpy(p + 4, data, length);
    r->length += 4 + (uint32_t)length;
}

void RecordAddText(RecordBuilder* r, uint8_t tag, const char* text) {
    RecordAddField(r, tag, text, strlen(text));
}

void RecordAddU16(RecordBuilder* r, uint8_t tag, uint16_t value) {
    uint8_t b[2] = {(uint8_t)value, (uint8_t)(value >> 8)};
    RecordAddField(r, tag, b, 2);
}

void RecordAddU32(RecordBuilder* r, uint8_t tag, uint32_t value) {
    uint8_t b[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16), (uint8_t)(value >> 24)};
    RecordAddField(r, tag, b, 4);
}

void ChunkReset(ChunkBuilder* c, int16_t firstEntry) {
    memset(c->bytes, 0, sizeof c->bytes);
    c->used = 0;
    c->count = 0;
    c->firstEntry = firstEntry;
}

bool ChunkAddRecord(ChunkBuilder* c, const RecordBuilder* r) {
    if (r->overflow) return false;
    // Room for the record, the terminator behind it and one more offset slot.
    uint32_t tableBytes = 2 * (uint32_t)(c->count + 1);
    // A record holds at most 2048 bytes, so an empty chunk has room for any that did not overflow.
    // On false the chunk is unchanged and can still be finished.
    if (c->used + r->length + 2 + tableBytes > KIT_CHUNK_SIZE) return false;
    memcpy(c->bytes + c->used, r->bytes, r->length);
    // Record 0 has its offset at 4094, record 1 at 4092, and so on down, low byte first.
    uint32_t slot = KIT_CHUNK_SIZE - 2 - 2 * (uint32_t)c->count;
    c->bytes[slot] = (uint8_t)c->used;
    c->bytes[slot + 1] = (uint8_t)(c->used >> 8);
    c->used += r->length;
    c->count++;
    return true;
}

void ChunkFinish(ChunkBuilder* c) {
    // ChunkAddRecord kept these two bytes free. used does not count them.
    c->bytes[c->used] = 0xFF;
    c->bytes[c->used + 1] = 0xFF;
}

// For an empty chunk this is firstEntry - 1, a range that ChunkRecordBytes rejects.
int16_t ChunkLastEntry(const ChunkBuilder* c) { return (int16_t)(c->firstEntry + c->count - 1); }

static uint32_t OffsetAt(const uint8_t* chunk, uint32_t index) {
    uint32_t slot = KIT_CHUNK_SIZE - 2 - 2 * index;
    return (uint32_t)chunk[slot] | ((uint32_t)chunk[slot + 1] << 8);
}

bool ChunkRecordBytes(const uint8_t* chunk, int16_t first, int16_t last, int16_t entry, const uint8_t** record,
                      uint32_t* length) {
    if (entry < first || entry > last || last < first) return false;
    uint32_t count = (uint32_t)(last - first) + 1, index = (uint32_t)(entry - first);
    if (2 * count >= KIT_CHUNK_SIZE) return false;
    uint32_t table = KIT_CHUNK_SIZE - 2 * count;
    uint32_t start = OffsetAt(chunk, index);
    // The last record's range therefore takes in the terminator and the unused bytes behind it;
    // RecordFieldBytes stops at the terminator.
    uint32_t end = index + 1 < count ? OffsetAt(chunk, index + 1) : table;
    if (start > end || end > table) return false;
    *record = chunk + start;
    *length = end - start;
    return true;
}

bool RecordFieldBytes(const uint8_t* record, uint32_t length, uint8_t tag, const uint8_t** data, uint32_t* dataLength) {
    for (uint32_t p = 0; p + 4 <= length; p += 4 + record[p + 2]) {
        // Tested before the tag, so that a search for tag 0xFF does not take the terminator for a
        // field.
        if (record[p] == 0xFF && record[p + 1] == 0xFF) return false;
        if (record[p] != tag) continue;
        uint32_t n = record[p + 2];
        if (p + 4 + n > length) return false;
        *data = record + p + 4;
        *dataLength = n;
        return true;
    }
    return false;
}
