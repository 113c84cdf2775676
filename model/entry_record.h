// Byte-level reading of the section format: chunk-table rows, the record of an
// entry inside its 4,096-byte chunk, and the tagged fields of a record.
// Malformed input never makes these read outside the bytes they are given: a bad
// offset, a field running past its bounds or an inverted row reads as missing.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "base/row_search.h"
#include "vovav/protocol.h"

enum : uint32_t {
    CHUNK_SIZE = 4096,
    FIELD_HEADER_SIZE = 4,
    FIELD_BUFFER_SIZE = 1280,
};

// One record inside a locked chunk. Field headers are examined from start while
// below end; field data may reach up to limit (the start of the chunk's offset
// table for the chunk's last record, the next record otherwise). An empty range
// (start == end) has no fields.
struct EntryRange {
    const uint8_t* start;
    const uint8_t* end;
    const uint8_t* limit;
};

struct ChunkRow {
    uint8_t flags;
    int16_t first;
    int16_t last;
};

static inline uint16_t ReadU16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static inline uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

ChunkRow ReadChunkRow(const uint8_t* table, int32_t row);

// The range of entry e's record in a chunk whose row holds first..last.
// Returns an empty range when e is outside the row or the offsets are unusable.
EntryRange RecordRange(const uint8_t* chunk, int16_t first, int16_t last, int16_t e);

// Copies the first field with the tag; returns its length (0 when missing or
// empty, and then dest is untouched unless terminate asks for an empty text).
int16_t ReadEntryField(const EntryRange& range, uint8_t* dest, uint8_t tag, uint32_t terminate);

void ResetRowSearch(RowSearchState* state);

// The first row among 0..rowCount-1 with first <= e <= last, or -1. The answer
// is always that of a plain first-match scan; ascending rows are searched in
// logarithmic time.
int32_t FindRowInTable(const uint8_t* table, int32_t rowCount, int16_t e, RowSearchState* state);
