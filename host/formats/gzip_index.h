// Reading the data of a gzip-compressed file at any offset. Access points
// (where a deflate block begins: its compressed position and bit, and the 32 KiB
// of data before it) are recorded about every span bytes of data by whichever
// reader first decompresses past there; a reader asked for data behind it, or
// far ahead of it, begins again at the latest point at or before the data
// instead of at the start of the file. Members of a file of several gzip
// members follow one another as one stream of data, as libarchive reads them.
#pragma once

#include <stdint.h>

#include <memory>
#include <vector>

#include <zlib.h>

#include "host/formats/archive_source.h"

enum : uint32_t { GZIP_WINDOW = 32768, GZIP_INPUT_BLOCK = 65536 };

// Taken around every use of the points, which readers on other threads share;
// both may be null.
struct GzipIndexLock {
    void* context;
    void (*lock)(void* context);
    void (*unlock)(void* context);
};

struct GzipPoint {
    uint64_t out;    // offset in the data of the first byte the block gives
    uint64_t in;     // offset in the file of the block's first whole byte
    uint8_t bits;    // bits of the block in the byte before in (0 to 7)
    bool member;     // a gzip member's header begins at in (no window needed)
    std::unique_ptr<uint8_t[]> window;  // the GZIP_WINDOW bytes of data before out
};

struct GzipIndex {
    ByteSource file;
    std::vector<GzipPoint> points;  // by out; the first is the file's start
    uint64_t span;       // data between points, doubled when there are maxPoints
    uint32_t maxPoints;  // so the windows take at most maxPoints * GZIP_WINDOW bytes
    GzipIndexLock lock;
};

void GzipIndexInit(GzipIndex* index, const ByteSource& file, uint64_t span, uint32_t maxPoints,
                   const GzipIndexLock& lock);
// The data offset of the latest point at or before offset.
uint64_t GzipIndexStartFor(GzipIndex* index, uint64_t offset);

// One reader of the data; its own inflate state and input, with the last
// GZIP_WINDOW bytes it gave kept for the points it records.
struct GzipCursor {
    GzipIndex* index;
    z_stream z;
    bool ready;     // z has been initialised
    bool live;      // z holds a state that goes on at out
    bool inHeader;  // z reads a member's header
    bool ended;     // the data ends at out
    bool failed;    // the data at out cannot be decompressed or read
    uint64_t out;   // data offset of the next byte inflate gives
    uint64_t in;    // file offset of the next byte to read into input
    uint64_t nextPoint;  // out beyond which a point is wanted
    uint32_t windowAt;   // where the next byte goes in window (a ring)
    uint64_t inflated;   // bytes decompressed in all, for a look at what reading cost
    uint8_t input[GZIP_INPUT_BLOCK];
    uint8_t window[GZIP_WINDOW];
    uint8_t discard[GZIP_INPUT_BLOCK];
};

void GzipCursorInit(GzipCursor* c, GzipIndex* index);
void GzipCursorEnd(GzipCursor* c);
// Copies up to n bytes of data from offset into dest; fewer at the end of the
// data, or when it cannot be decompressed or the file cannot be read.
uint32_t GzipCursorRead(GzipCursor* c, uint64_t offset, void* dest, uint32_t n);
// The cursor's data as a source of unknown length (reads end where the data does).
ByteSource GzipCursorSource(GzipCursor* c);
