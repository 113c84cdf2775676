// Reading a gzip file as one stream of decompressed bytes, members one after
// the other, with each member's checksum checked by the decompressor.
#pragma once

#include <stdint.h>

#include "host/formats/archive_source.h"

enum GzipState {
    GZIP_OK,
    GZIP_END,        // all members read
    GZIP_TRUNCATED,  // the file ends inside a member
    GZIP_CORRUPT,    // bad header, bad compressed data or a checksum mismatch
};

struct GzipStream;

bool GzipLooksLikeStream(const uint8_t* head, uint32_t length);

GzipStream* GzipOpen(const ByteSource& source);
void GzipClose(GzipStream* g);
// Copies up to n decompressed bytes; fewer only at the end of the stream or
// on an error (see GzipStateOf).
uint32_t GzipRead(GzipStream* g, void* dest, uint32_t n);
// Passes over up to n decompressed bytes; answers how many.
uint64_t GzipSkip(GzipStream* g, uint64_t n);
GzipState GzipStateOf(const GzipStream* g);
// Decompressed bytes delivered so far, and compressed bytes consumed.
uint64_t GzipPosition(const GzipStream* g);
uint64_t GzipInputPosition(const GzipStream* g);
