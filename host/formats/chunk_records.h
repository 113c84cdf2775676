// Reading back what the kit lays out: the chunk-table row that holds an entry,
// the bytes of the entry's record in its chunk, and a record's fields, for a
// host that shows an entry's every field. Malformed bytes read as missing,
// never beyond what is given. Byte-level: no system call.
#pragma once

#include <stdint.h>

#include <vector>

#include "vovav/protocol.h"

// The row of the chunk table (rows of 40 bytes) whose entries include entry;
// -1 when none does.
int32_t ChunkRowOf(const uint8_t* table, uint32_t rows, int16_t entry, int16_t* first, int16_t* last);

// Every entry of the listable rows (flag bit 3), in increasing number, each as often as
// the rows hold it: the lines of a list in internal order that took all of
// these rows.
std::vector<int16_t> ListableEntriesInOrder(const uint8_t* table, uint32_t rows);

// The record of entry in a 4,096-byte chunk holding first..last; false when the
// chunk's offsets do not give one.
bool ChunkRecord(const uint8_t* chunk, int16_t first, int16_t last, int16_t entry, const uint8_t** record,
                 uint32_t* length);

// The data of a record's first field with the tag (fields: tag, a byte, length,
// a byte, the data), without a trailing 0; false when there is none.
bool RecordField(const uint8_t* record, uint32_t length, uint8_t tag, const uint8_t** data, uint32_t* size);
// A number field: its first bytes as a little-endian value.
bool RecordNumber(const uint8_t* record, uint32_t length, uint8_t tag, uint32_t* value);
