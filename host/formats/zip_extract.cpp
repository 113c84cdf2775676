#include "host/formats/zip_extract.h"

#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <vector>

namespace {

enum : uint32_t {
    BLOCK = 65536,
    // Data up to this size is read through the window that holds its local
    // header, which mostly holds the data too (and the next entries' headers):
    // one read of the file for many small entries instead of one each.
    WINDOWED_DATA = SOURCE_WINDOW_SIZE / 4,
};

// A buffer of BLOCK bytes, or of fewer when the data cannot fill one: a small
// entry does not pay for clearing the whole block.
uint32_t BlockFor(uint64_t length) { return length == 0 ? 1 : length < BLOCK ? (uint32_t)length : BLOCK; }

bool Extractable(const ZipHeader& h) {
    ArchiveEntry e;
    LocalTimeConverter none = {nullptr, nullptr};
    ZipDescribeEntry(h, none, &e);
    return e.kind == ENTRY_FILE && !e.encrypted && !e.unsupported;
}

struct Output {
    const ExtractSink* sink;
    ProgressMeter meter;
    uint64_t written;
    uint32_t crc;
};

// Reads n bytes of an entry's data at pos into dest: a small entry's whole
// data through the window, the rest from the source.
bool ReadData(SourceWindow* w, uint64_t pos, uint8_t* dest, uint32_t n, uint64_t whole) {
    if (whole <= WINDOWED_DATA) {
        const uint8_t* p = WindowAt(w, pos, n);
        if (!p) return false;
        memcpy(dest, p, n);
        return true;
    }
    return SourceRead(w->source, pos, dest, n);
}

// Passes decompressed bytes on; false when the sink failed or the user stopped.
bool Put(Output* o, const uint8_t* data, uint32_t n, uint16_t* result) {
    if (n == 0) return true;
    o->crc = (uint32_t)crc32(o->crc, data, n);
    o->written += n;
    if (!o->sink->write(o->sink->context, data, n)) {
        *result = EXTRACT_FAILED;
        return false;
    }
    if (MeterUpdate(&o->meter, o->written)) {
        *result = EXTRACT_FAILED;
        return false;
    }
    return true;
}

uint16_t CopyStored(SourceWindow* w, uint64_t data, const ZipHeader& h, Output* o) {
    uint16_t result = EXTRACT_OK;
    std::vector<uint8_t> buffer(BlockFor(h.compressedSize));
    uint64_t left = h.compressedSize;
    uint64_t pos = data;
    while (left > 0) {
        uint32_t n = left < BLOCK ? (uint32_t)left : BLOCK;
        if (!ReadData(w, pos, buffer.data(), n, h.compressedSize))
            return ExtractFails(*o->sink, EXTRACT_DAMAGED, "the archive ends inside the entry's data");
        if (!Put(o, buffer.data(), n, &result)) return result;
        pos += n;
        left -= n;
    }
    return EXTRACT_OK;
}

uint16_t Inflate(SourceWindow* w, uint64_t data, const ZipHeader& h, Output* o) {
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -15) != Z_OK) return EXTRACT_FAILED;
    // The output block takes one byte more than the entry announces, so that
    // data beyond it is still seen as damage.
    const uint32_t inSize = BlockFor(h.compressedSize), outSize = BlockFor(h.size + 1);
    std::vector<uint8_t> in(inSize), out(outSize);
    uint64_t left = h.compressedSize;
    uint64_t pos = data;
    uint16_t result = EXTRACT_OK;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // Input is taken in once the last of it has gone in; the stream may
        // still hold output when all its input is used up, so inflate runs on
        // until it says the stream has ended or can go no further.
        if (z.avail_in == 0 && left > 0) {
            uint32_t n = left < inSize ? (uint32_t)left : inSize;
            if (!ReadData(w, pos, in.data(), n, h.compressedSize)) {
                result = ExtractFails(*o->sink, EXTRACT_DAMAGED, "the archive ends inside the entry's data");
                break;
            }
            pos += n;
            left -= n;
            z.next_in = in.data();
            z.avail_in = n;
        }
        z.next_out = out.data();
        z.avail_out = outSize;
        rc = inflate(&z, Z_NO_FLUSH);
        uint32_t got = outSize - z.avail_out;
        // No output and no input left: the compressed data ends before the
        // stream does.
        bool stuck = rc == Z_BUF_ERROR && got == 0;
        if (stuck) {
            result = ExtractFails(*o->sink, EXTRACT_DAMAGED, "the compressed data ends before its stream does");
            break;
        }
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            result = ExtractFails(*o->sink, EXTRACT_DAMAGED, "the compressed data is corrupt");
            break;
        }
        // More data than the directory announces is damage, not output.
        if (o->written + got > h.size) {
            result = ExtractFails(*o->sink, EXTRACT_DAMAGED, "the data is longer than the directory says");
            break;
        }
        if (!Put(o, out.data(), got, &result)) break;
    }
    inflateEnd(&z);
    return result;
}

}  // namespace

uint16_t ZipExtract(SourceWindow* w, const ZipHeader& h, const ExtractSink& sink, const ExtractProgress& progress) {
    if (!Extractable(h)) return EXTRACT_FAILED;
    uint64_t data;
    if (!ZipDataOffset(w, h, &data)) return ExtractFails(sink, EXTRACT_DAMAGED, "its local header is missing");
    if (h.method == 0 && h.compressedSize != h.size)
        return ExtractFails(sink, EXTRACT_DAMAGED, "its stored size differs from its size");
    Output o;
    o.sink = &sink;
    o.written = 0;
    o.crc = (uint32_t)crc32(0, nullptr, 0);
    MeterInit(&o.meter, progress, h.size);
    if (MeterUpdate(&o.meter, 0)) return EXTRACT_FAILED;
    uint16_t result = h.method == 0 ? CopyStored(w, data, h, &o) : Inflate(w, data, h, &o);
    if (result != EXTRACT_OK) return result;
    if (o.written != h.size) return ExtractFails(sink, EXTRACT_DAMAGED, "the data is shorter than the directory says");
    if (o.crc != h.crc) {
        char reason[EXTRACT_REASON_SIZE];
        snprintf(reason, sizeof reason, "CRC-32 %08X, the archive says %08X", (unsigned)o.crc, (unsigned)h.crc);
        return ExtractFails(sink, EXTRACT_DAMAGED, reason);
    }
    if (MeterUpdate(&o.meter, o.written)) return EXTRACT_FAILED;
    if (sink.setTime) sink.setTime(sink.context, ZipEntryTime(h));
    return EXTRACT_OK;
}
