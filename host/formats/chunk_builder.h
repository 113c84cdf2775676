// Lays out entry records in 4,096-byte chunks the way the engine reads them:
// records from the start, a 0xFFFF terminator behind the last one, and a table of
// 16-bit record offsets growing down from the chunk's end.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum : uint32_t { KIT_CHUNK_SIZE = 4096, KIT_RECORD_MAX = 2048 };

struct RecordBuilder {
    uint8_t bytes[KIT_RECORD_MAX];
    uint32_t length;
    bool overflow;  // a field did not fit; the record is unusable
};

void RecordReset(RecordBuilder* r);
// Each field: tag, a byte the engine does not read, the length (0..255), another
// unread byte, then the data. Longer data is cut at 255 bytes.
void RecordAddField(RecordBuilder* r, uint8_t tag, const void* data, size_t length);
void RecordAddText(RecordBuilder* r, uint8_t tag, const char* text);
void RecordAddU16(RecordBuilder* r, uint8_t tag, uint16_t value);
void RecordAddU32(RecordBuilder* r, uint8_t tag, uint32_t value);

struct ChunkBuilder {
    uint8_t bytes[KIT_CHUNK_SIZE];
    uint32_t used;       // bytes of records so far
    int32_t count;       // records so far
    int16_t firstEntry;  // entry number of the first record
};

void ChunkReset(ChunkBuilder* c, int16_t firstEntry);
// Appends a record when it fits beside the terminator and its offset slot.
bool ChunkAddRecord(ChunkBuilder* c, const RecordBuilder* r);
// Writes the terminator; the chunk's bytes are then complete.
void ChunkFinish(ChunkBuilder* c);
int16_t ChunkLastEntry(const ChunkBuilder* c);

// Reading back what was laid out so: the record of entry in a chunk whose
// records are entries first..last, from its offset up to the next record's
// (the last one's up to the offset table); false when the chunk does not hold
// it or its offsets are unusable.
bool ChunkRecordBytes(const uint8_t* chunk, int16_t first, int16_t last, int16_t entry, const uint8_t** record,
                      uint32_t* length);
// The data of the record's first field with the tag; false when it has none.
// The field headers end at the terminator.
bool RecordFieldBytes(const uint8_t* record, uint32_t length, uint8_t tag, const uint8_t** data, uint32_t* dataLength);
