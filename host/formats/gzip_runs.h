// Reading the data of a one-member gzip file from its start, a run of deflate
// blocks at a time, with libdeflate's decompressor, which is faster than
// zlib's; zlib decompresses the blocks libdeflate does not take (codes zlib
// takes too but libdeflate does not, a block larger than the buffer), each
// from its start. The reader gives up where anything is not plain: a header
// with fields besides the name, a block neither takes, a member that is cut or
// followed by another. Until then it gives out only the 64 KiB blocks of data
// that libarchive's gzip reader, decompressing 64 KiB at a time, gives out
// before it fails at the same place: a pass that meets the reader's giving up
// can begin again with libarchive's reader and find everything it read the same.
#pragma once

#include <stdint.h>

#include <vector>

#include <zlib.h>

#include "host/formats/archive_source.h"

struct libdeflate_decompressor;

enum : uint32_t {
    GZIP_RUN_HISTORY = 32768,   // the data before a block that its matches may refer to
    GZIP_RUN_SPAN = 256 * 1024, // data a run decompresses before it stops at a block's end
    GZIP_RUN_DATA = 1u << 20,   // room for the data after the history
    GZIP_RUN_INPUT = 2u << 20,  // compressed bytes held
    GZIP_RUN_AHEAD = 1u << 20,  // compressed bytes held ahead before each run, unless the file ends
    GZIP_RUN_BLOCK = 65536,     // what libarchive's gzip reader gives out at a time
};

struct GzipRuns {
    ByteSource file;
    libdeflate_decompressor* runs;
    z_stream z;
    bool zReady;    // z has been initialised
    bool inZlib;    // zlib is inside a block, which it goes on with
    bool ended;     // the member ended cleanly with the file: the data ends at decoded
    bool gaveUp;    // the data goes no further than given
    std::vector<uint8_t> input;  // compressed bytes from inStart
    uint64_t inStart;            // file offset of input[0]
    uint32_t inLength;           // bytes held in input
    uint32_t inAt;               // the next byte to decompress in input
    uint32_t inBit;              // and the next bit in it (0 to 7)
    std::vector<uint8_t> output; // the history, then the data decompressed after it
    uint64_t outStart;           // data offset of output[0]
    uint64_t decoded;            // data offset where the decompressed data ends
    uint64_t zlibBlocks;         // blocks zlib decompressed, for a look at the work
};

// false (and nothing is given) when the file does not begin with a plain
// gzip header; the reader is ready for GzipRunsEnd either way.
bool GzipRunsOpen(GzipRuns* g, const ByteSource& file);
void GzipRunsEnd(GzipRuns* g);
// Copies up to n bytes of data from offset (at or after what was copied
// last) into dest; fewer where the data ends or the reader gives up.
uint32_t GzipRunsRead(GzipRuns* g, uint64_t offset, void* dest, uint32_t n);
// The file offset up to which the compressed bytes have been read, in
// GZIP_RUN_BLOCK pieces (as libarchive's reader reads them).
uint64_t GzipRunsFileRead(const GzipRuns* g);
// The reader's data as a source of unknown length.
ByteSource GzipRunsSource(GzipRuns* g);
