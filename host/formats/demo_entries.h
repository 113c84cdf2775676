// The demo archive: a deterministic set of entries (names, dates, times, sizes,
// storage codes, directories, free texts) laid out in chunks as an archive filter
// writes them, plus the bytes each entry holds when it is extracted. The same
// entry number always gives the same entry, whatever the total.
#pragma once

#include <stdint.h>

#include "host/formats/chunk_builder.h"
#include "host/formats/name_codec.h"

enum : uint32_t {
    DEMO_NAME_MAX = 64,
    DEMO_PATH_MAX = 64,
    DEMO_TEXT_MAX = 192,
    // Entry numbers are signed 16-bit: the demo holds at most this many.
    DEMO_MAX_ENTRIES = 32767,
    // The entry whose size is the reserved value 0xFFFFFFFF.
    DEMO_RESERVED_ENTRY = 3,
    // Storage codes: 0 stored ... 4 LZMA, 5 a folder.
    DEMO_CODE_FOLDER = 5,
};

struct DemoEntry {
    char name[DEMO_NAME_MAX];
    char path[DEMO_PATH_MAX];   // directories separated by '/', empty at the top level
    char text[DEMO_TEXT_MAX];   // free text, often empty
    uint16_t date;              // packed: day, month, years since 1980
    uint16_t time;              // packed: seconds / 2, minutes, hours
    uint16_t code;
    uint32_t size;
};

// The entry with number `index` (0 .. DEMO_MAX_ENTRIES - 1).
// Its texts are in the code page of codePage; without one, in Latin-1 (the
// ANSI code page 1252 for the letters the demo uses).
void DemoEntryAt(uint32_t index, DemoEntry* out, const CharEncoder* codePage = nullptr);

// The entry's record: name, date, time, code, path and text when present, and the
// size as the last field. Keeping the size last matters: it is the only field
// whose data can hold the bytes 0xFF 0xFF, and a reader finds the end of a
// chunk's last record at the first such pair.
void DemoRecord(const DemoEntry& entry, RecordBuilder* record);

struct DemoChunker {
    uint32_t total;  // entries of the demo, at most DEMO_MAX_ENTRIES
    uint32_t next;   // first entry not yet in a chunk
    const CharEncoder* codePage;  // of the entries' texts, as DemoEntryAt takes it
};

void DemoChunkerReset(DemoChunker* chunker, uint32_t total, const CharEncoder* codePage = nullptr);
// Lays out the next chunk with as many entries as fit; false when every entry is
// already in a chunk (the chunk is then left untouched).
bool DemoNextChunk(DemoChunker* chunker, ChunkBuilder* chunk);

// The extracted data of an entry, `length` bytes from `offset`: readable text
// lines naming the entry, so a saved or opened file shows where it came from.
void DemoContent(uint32_t index, uint64_t offset, uint8_t* out, uint32_t length);
// How many bytes extraction writes for the entry (0 for a folder and for the
// reserved size).
uint32_t DemoContentSize(const DemoEntry& entry);
