// Arbitrary bytes as a ZIP archive: the listing, run to its end, and the
// extraction of every listed entry. The sanitizers catch any read outside the
// input; the step and output bounds catch a listing that would not end.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "host/formats/zip_extract.h"
#include "host/formats/zip_listing.h"
#include "model/entry_record.h"

namespace {

void Emit(void* context, const uint8_t* chunk, int16_t first, int16_t last) {
    // Every record of an emitted chunk must be readable where the engine looks.
    uint8_t buffer[300];
    for (int32_t e = first; e <= last; e++) {
        EntryRange r = RecordRange(chunk, first, last, (int16_t)e);
        if (r.start == r.end) abort();
        ReadEntryField(r, buffer, 1, 1);
    }
    int32_t* next = (int32_t*)context;
    if (first != *next || last < first) abort();
    *next = last + 1;
}

size_t Latin1(void*, const char* text, size_t length, char* out, size_t outSize) {
    size_t n = length < outSize ? length : outSize;
    for (size_t i = 0; i < n; i++) out[i] = text[i];
    return n;
}

struct Budget {
    uint64_t bytes;
};

bool Write(void* context, const void*, uint32_t length) {
    Budget* b = (Budget*)context;
    if (length > b->bytes) return false;
    b->bytes -= length;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySpan span = {data, size};
    ZipListing listing;
    int32_t next = 0;
    if (!ZipListingOpen(&listing, MemorySource(&span), 200, Emit, &next)) return 0;
    ListingEnvironment env;
    env.codec.context = nullptr;
    env.codec.fromUtf8 = Latin1;
    env.local.context = nullptr;
    env.local.toLocal = nullptr;
    int steps = 0;
    while (!listing.status.finished) {
        ZipListingStep(&listing, 1, env);
        if (++steps > 100000) abort();
    }
    if (next != (int32_t)listing.status.listed) abort();
    for (uint32_t e = 0; e < listing.status.listed && e < 16; e++) {
        ZipHeader h;
        if (!ZipListedHeader(&listing, (int32_t)e, &h)) abort();
        Budget budget = {1 << 20};
        ExtractSink sink = {&budget, Write};
        ExtractProgress progress = {nullptr, nullptr};
        ZipExtract(listing.window, h, sink, progress);
    }
    ZipListingClose(&listing);
    return 0;
}
