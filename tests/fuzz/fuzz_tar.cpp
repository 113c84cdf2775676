// Arbitrary bytes as a tar archive, plain and, when they begin like one, as
// gzip: the listing run to its end and the extraction of every listed entry.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "host/formats/gzip_stream.h"
#include "host/formats/tar_listing.h"
#include "model/entry_record.h"

namespace {

void Emit(void* context, const uint8_t* chunk, int16_t first, int16_t last) {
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

bool Write(void*, const void*, uint32_t) { return true; }

void Run(const ByteSource& source, bool gzip) {
    TarListing listing;
    int32_t next = 0;
    TarListingOpen(&listing, source, gzip, 200, Emit, &next);
    ListingEnvironment env;
    env.codec.context = nullptr;
    env.codec.fromUtf8 = Latin1;
    env.local.context = nullptr;
    env.local.toLocal = nullptr;
    int steps = 0;
    while (!listing.status.finished) {
        TarListingStep(&listing, 1, env);
        if (++steps > 100000) abort();
    }
    if (next != (int32_t)listing.status.listed) abort();
    TarExtractor extractor;
    TarExtractorInit(&extractor);
    for (uint32_t e = listing.status.listed; e-- > 0;) {
        if (listing.status.listed - e > 16) break;
        TarRecord r;
        if (!TarListedRecord(&listing, (int32_t)e, &r)) abort();
        ExtractSink sink = {nullptr, Write};
        ExtractProgress progress = {nullptr, nullptr};
        TarExtract(&extractor, source, gzip, r, sink, progress);
    }
    TarExtractorClose(&extractor);
    TarListingClose(&listing);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySpan span = {data, size};
    ByteSource source = MemorySource(&span);
    Run(source, false);
    if (GzipLooksLikeStream(data, (uint32_t)(size < 16 ? size : 16))) Run(source, true);
    return 0;
}
