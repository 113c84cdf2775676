#include "host/formats/gzip_runs.h"

#include <string.h>

#include <libdeflate.h>

namespace {

enum : uint8_t { GZIP_FLAG_TEXT = 1, GZIP_FLAG_NAME = 8, GZIP_RESERVED_FLAGS = 0xE0 };
enum : uint32_t { GZIP_FIXED_HEADER = 10, GZIP_TRAILER = 8 };

// The most data that may be given out while the decompressed data ends at
// end, the end of a block: libarchive's reader fails in the 64 KiB block in
// which the stream turns out bad, and in the one before when it is bad in the
// header of a block that begins where that one ends.
uint64_t Givable(uint64_t end) {
    uint64_t whole = end / GZIP_RUN_BLOCK * GZIP_RUN_BLOCK;
    if (whole == end && end > 0) whole -= GZIP_RUN_BLOCK;
    return whole;
}

// Moves the unread compressed bytes to the front and reads on after them, so
// that GZIP_RUN_AHEAD bytes (or all that is left of the file) are held.
bool Refill(GzipRuns* g) {
    uint32_t left = g->inLength - g->inAt;
    uint64_t next = g->inStart + g->inLength;
    if (left >= GZIP_RUN_AHEAD || next >= g->file.size) return true;
    memmove(g->input.data(), g->input.data() + g->inAt, left);
    g->inStart += g->inAt;
    g->inAt = 0;
    g->inLength = left;
    while (g->inLength < GZIP_RUN_INPUT && next < g->file.size) {
        uint32_t want = GZIP_RUN_INPUT - g->inLength;
        uint32_t got = g->file.readAt(g->file.context, next, g->input.data() + g->inLength, want);
        if (got == 0 || got > want) return false;
        g->inLength += got;
        next += got;
    }
    return true;
}

bool FileEndsInInput(const GzipRuns* g) { return g->inStart + g->inLength >= g->file.size; }

// Keeps at the front of the output the data from wanted on that is not given
// out yet and the GZIP_RUN_HISTORY bytes before the next block (or all there
// is), the next data to follow them; answers how many bytes are kept.
uint32_t KeepData(GzipRuns* g, uint64_t wanted) {
    uint64_t from = g->decoded < GZIP_RUN_HISTORY ? 0 : g->decoded - GZIP_RUN_HISTORY;
    if (wanted < from) from = wanted < g->outStart ? g->outStart : wanted;
    if (from > g->outStart)
        memmove(g->output.data(), g->output.data() + (from - g->outStart), (size_t)(g->decoded - from));
    g->outStart = from;
    return (uint32_t)(g->decoded - from);
}

// After the member's last block, which ends at the compressed byte end (an
// offset in input): its trailer must follow whole. What follows it is read
// as libarchive reads it: the next member where a gzip header begins (which
// the runs leave to libarchive), else nothing, the data ending there.
void EndMember(GzipRuns* g, uint32_t end) {
    g->inAt = end;
    g->inBit = 0;
    uint64_t after = g->inStart + end + GZIP_TRAILER;
    if (after > g->file.size) {
        g->gaveUp = true;
        return;
    }
    uint8_t next[4];
    bool member = g->file.size - after >= GZIP_FIXED_HEADER && SourceRead(g->file, after, next, sizeof next) &&
                  next[0] == 0x1F && next[1] == 0x8B && next[2] == 8 && (next[3] & GZIP_RESERVED_FLAGS) == 0;
    if (member) g->gaveUp = true;
    else g->ended = true;
}

// zlib goes on at the reader's place: a new block, with the history before
// it (the last GZIP_RUN_HISTORY of the kept bytes), or the rest of the block
// it is inside; false when the data goes no further.
bool ZlibBlock(GzipRuns* g, uint32_t kept) {
    if (!g->inZlib) {
        int result = g->zReady ? inflateReset2(&g->z, -15) : inflateInit2(&g->z, -15);
        g->zReady = g->zReady || result == Z_OK;
        if (result != Z_OK) return false;
        if (g->inBit) {
            inflatePrime(&g->z, (int)(8 - g->inBit), g->input[g->inAt] >> g->inBit);
            g->inAt++;
            g->inBit = 0;
        }
        uint32_t history = kept < GZIP_RUN_HISTORY ? kept : GZIP_RUN_HISTORY;
        if (history > 0 && inflateSetDictionary(&g->z, g->output.data() + kept - history, history) != Z_OK)
            return false;
        g->inZlib = true;
    }
    uint8_t* out = g->output.data() + kept;
    g->z.next_in = g->input.data() + g->inAt;
    g->z.avail_in = g->inLength - g->inAt;
    g->z.next_out = out;
    g->z.avail_out = (uInt)(g->output.size() - kept);
    // Z_BLOCK: zlib stops where the block ends, before the next one's header.
    int result = inflate(&g->z, Z_BLOCK);
    g->decoded += (uint64_t)(g->z.next_out - out);
    g->inAt = (uint32_t)(g->z.next_in - g->input.data());
    if (result != Z_OK) return false;
    if (!(g->z.data_type & 128)) {
        // Inside the block still: the output is full, or the input is all
        // taken, and the file has more.
        return g->inAt < g->inLength || !FileEndsInInput(g);
    }
    // At the end of a block, with fewer bits than a byte left of the last
    // byte taken: the runs go on from there.
    uint32_t held = (uint32_t)(g->z.data_type & 63);
    g->inZlib = false;
    g->zlibBlocks++;
    if (held >= 8) return false;
    if (g->z.data_type & 64) {
        EndMember(g, g->inAt);
        return true;
    }
    if (held > 0) {
        g->inAt--;
        g->inBit = 8 - held;
    }
    return true;
}

// Decompresses what follows the data decompressed so far (keeping what is
// not given out from wanted on): a run of blocks, or one block (or what fits
// of it) by zlib; false when it goes no further.
bool DecompressMore(GzipRuns* g, uint64_t wanted) {
    if (!Refill(g)) return false;
    uint32_t kept = KeepData(g, wanted);
    if (g->inZlib) return ZlibBlock(g, kept);
    if (g->inAt >= g->inLength) return false;  // the file ends before the member's last block
    size_t endBits = 0, outEnd = 0;
    int final = 0;
    enum libdeflate_result result = libdeflate_deflate_decompress_blocks(
        g->runs, g->input.data() + g->inAt, g->inLength - g->inAt, g->inBit, g->output.data(), kept,
        g->output.size(), kept + GZIP_RUN_SPAN, &endBits, &outEnd, &final);
    if (result != LIBDEFLATE_SUCCESS) return ZlibBlock(g, kept);
    size_t bits = endBits;  // from the first byte's first bit
    g->decoded += outEnd - kept;
    if (final) {
        EndMember(g, g->inAt + (uint32_t)((bits + 7) / 8));
        return true;
    }
    g->inAt += (uint32_t)(bits / 8);
    g->inBit = (uint32_t)(bits % 8);
    return true;
}

uint32_t ReadRuns(void* context, uint64_t offset, void* dest, uint32_t n) {
    return GzipRunsRead((GzipRuns*)context, offset, dest, n);
}

}  // namespace

bool GzipRunsOpen(GzipRuns* g, const ByteSource& file) {
    g->file = file;
    g->runs = nullptr;
    memset(&g->z, 0, sizeof g->z);
    g->zReady = false;
    g->inZlib = false;
    g->ended = false;
    g->gaveUp = true;
    g->inStart = 0;
    g->inLength = 0;
    g->inAt = 0;
    g->inBit = 0;
    g->outStart = 0;
    g->decoded = 0;
    g->zlibBlocks = 0;
    g->input.assign(GZIP_RUN_INPUT, 0);
    if (!Refill(g) || g->inLength < GZIP_FIXED_HEADER) return false;
    const uint8_t* p = g->input.data();
    // The header libarchive reads as a gzip member's, with no field but the name.
    if (p[0] != 0x1F || p[1] != 0x8B || p[2] != 8 || (p[3] & ~(GZIP_FLAG_TEXT | GZIP_FLAG_NAME)) != 0) return false;
    uint32_t at = GZIP_FIXED_HEADER;
    if (p[3] & GZIP_FLAG_NAME) {
        const void* end = memchr(p + at, 0, g->inLength - at);
        if (!end) return false;
        at = (uint32_t)((const uint8_t*)end - p) + 1;
    }
    g->runs = libdeflate_alloc_decompressor();
    if (!g->runs) return false;
    g->inAt = at;
    g->output.assign(GZIP_RUN_HISTORY + GZIP_RUN_DATA, 0);
    g->gaveUp = false;
    return true;
}

void GzipRunsEnd(GzipRuns* g) {
    if (g->runs) libdeflate_free_decompressor(g->runs);
    g->runs = nullptr;
    if (g->zReady) inflateEnd(&g->z);
    g->zReady = false;
    g->gaveUp = true;
    g->input.clear();
    g->input.shrink_to_fit();
    g->output.clear();
    g->output.shrink_to_fit();
}

uint32_t GzipRunsRead(GzipRuns* g, uint64_t offset, void* dest, uint32_t n) {
    uint32_t copied = 0;
    while (copied < n) {
        uint64_t at = offset + copied;
        uint64_t givable = g->ended ? g->decoded : Givable(g->decoded);
        if (at >= givable) {
            if (g->ended || g->gaveUp) break;
            if (!DecompressMore(g, at)) g->gaveUp = true;
            continue;
        }
        if (at < g->outStart) break;  // behind the data held
        uint64_t part = givable - at < n - copied ? givable - at : n - copied;
        memcpy((uint8_t*)dest + copied, g->output.data() + (at - g->outStart), (size_t)part);
        copied += (uint32_t)part;
    }
    return copied;
}

uint64_t GzipRunsFileRead(const GzipRuns* g) {
    uint64_t at = g->inStart + g->inAt;
    uint64_t read = (at + GZIP_RUN_BLOCK - 1) / GZIP_RUN_BLOCK * GZIP_RUN_BLOCK;
    return read < g->file.size ? read : g->file.size;
}

ByteSource GzipRunsSource(GzipRuns* g) { return ByteSource{g, ReadRuns, UINT64_MAX}; }
