// Random chunks and chunk tables through the row search, the record bounds and
// the field reads. The sanitizers catch any read outside the given bytes.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "model/entry_fields.h"
#include "model/entry_record.h"
#include "vovav/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    // The input: a row count, an entry number, then the table rows, then a chunk.
    int32_t rows = data[0] % 8;
    int16_t entry = (int16_t)(data[1] | (data[2] << 8));
    data += 3;
    size -= 3;
    size_t tableBytes = (size_t)rows * CHUNK_ROW_SIZE;
    std::vector<uint8_t> table(tableBytes, 0);
    if (tableBytes) memcpy(table.data(), data, size < tableBytes ? size : tableBytes);
    // The chunk is exactly 4,096 bytes of its own allocation, so ASan sees any
    // read past its end.
    std::vector<uint8_t> chunk(CHUNK_SIZE, 0xFF);
    if (size > tableBytes) {
        size_t rest = size - tableBytes;
        memcpy(chunk.data(), data + tableBytes, rest < CHUNK_SIZE ? rest : CHUNK_SIZE);
        // Put the input's tail into the offset table too, where the slots live.
        if (rest > 64) memcpy(chunk.data() + CHUNK_SIZE - 64, data + tableBytes, 64);
    }

    RowSearchState state;
    ResetRowSearch(&state);
    int32_t row = FindRowInTable(table.data(), rows, entry, &state);
    ChunkRow r = {0, 0, -1};
    if (row >= 0) r = ReadChunkRow(table.data(), row);
    else if (rows > 0) {
        // Aim at an entry inside the first row, so that the record reads run.
        r = ReadChunkRow(table.data(), 0);
        int32_t span = (int32_t)r.last - r.first + 1;
        if (span > 0) entry = (int16_t)(r.first + (int32_t)(uint16_t)entry % span);
    }
    EntryRange range = RecordRange(chunk.data(), r.first, r.last, entry);
    uint8_t dest[256];
    for (uint8_t tag = 0; tag < 16; tag++) ReadEntryField(range, dest, tag, tag & 1);

    // All fields in one walk come out as each field's own reader takes it.
    EntryFields f;
    ReadEntryFields(range, &f);
    char text[FIELD_TEXT_ROOM] = "";
    ReadEntryField(range, (uint8_t*)text, ARCF_NAME, 1);
    if (strcmp(text, f.name) != 0) __builtin_trap();
    text[0] = 0;
    if (ReadEntryField(range, (uint8_t*)text, ARCF_TEXT, 1) != f.textLength || strcmp(text, f.text) != 0)
        __builtin_trap();
    text[0] = 0;
    ReadEntryField(range, (uint8_t*)text, ARCF_PATH, 1);
    BackslashPath(text);
    if (strcmp(text, f.path) != 0) __builtin_trap();
    uint32_t date, time, stored, code;
    if (ReadNumberField(range, ARCF_DATE, &date) != f.hasDate || (uint16_t)date != f.date) __builtin_trap();
    if (ReadNumberField(range, ARCF_TIME, &time) != f.hasTime || (uint16_t)time != f.time) __builtin_trap();
    if (ReadNumberField(range, ARCF_CODE, &code) != f.hasCode || (uint16_t)code != f.code) __builtin_trap();
    bool hasSize = ReadNumberField(range, ARCF_SIZE, &stored);
    uint64_t whole = stored;
    if (hasSize && stored != SIZE_RESERVED) ReadEntrySize(range, &whole);
    if (hasSize != f.hasSize || stored != f.size || whole != f.wholeSize) __builtin_trap();
    return 0;
}
