// A tar listing run to its end over bytes in memory, with extraction of its entries.
#pragma once

#include "host/formats/tar_listing.h"
#include "tests/native/archive_fixture.h"

struct TarRun {
    fixture::Bytes bytes;
    MemorySpan span;
    ByteSource source;
    bool gzip;
    TarListing listing;
    TarExtractor extractor;
    fixture::Emitted emitted;
    int steps = 0;

    explicit TarRun(const fixture::Bytes& b, bool compressed = false, int32_t capacity = LISTING_CAPACITY,
                    const ListingEnvironment& env = fixture::TestEnvironment())
        : bytes(b), gzip(compressed) {
        span.data = bytes.data();
        span.size = bytes.size();
        source = MemorySource(&span);
        TarListingOpen(&listing, source, gzip, capacity, fixture::Collect, &emitted);
        TarExtractorInit(&extractor);
        while (!listing.status.finished && steps < 200000) {
            TarListingStep(&listing, 1, env);
            steps++;
        }
    }
    ~TarRun() {
        TarListingClose(&listing);
        TarExtractorClose(&extractor);
    }
    TarRun(const TarRun&) = delete;
    TarRun& operator=(const TarRun&) = delete;

    fixture::ReadEntry Entry(int16_t e) const { return fixture::ReadBack(emitted, e); }

    uint16_t Extract(int32_t entry, fixture::Collected* out) {
        TarRecord r;
        if (!TarListedRecord(&listing, entry, &r)) return 0xFFFF;
        ExtractSink sink = {out, fixture::CollectWrite};
        ExtractProgress progress = {out, fixture::CollectProgress};
        return TarExtract(&extractor, source, gzip, r, sink, progress);
    }
};
