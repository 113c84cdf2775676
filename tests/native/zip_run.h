// A ZIP listing run to its end over bytes in memory, with extraction of its entries.
#pragma once

#include <memory>

#include "host/formats/zip_extract.h"
#include "host/formats/zip_listing.h"
#include "tests/native/archive_fixture.h"

struct ZipRun {
    fixture::Bytes bytes;
    MemorySpan span;
    ZipListing listing;
    fixture::Emitted emitted;
    bool opened = false;
    int steps = 0;

    explicit ZipRun(const fixture::Bytes& b, int32_t capacity = LISTING_CAPACITY,
                    const ListingEnvironment& env = fixture::TestEnvironment())
        : bytes(b) {
        span.data = bytes.data();
        span.size = bytes.size();
        opened = ZipListingOpen(&listing, MemorySource(&span), capacity, fixture::Collect, &emitted);
        if (!opened) return;
        // Far more steps than any archive here needs: a listing that never
        // finishes fails the test instead of hanging it.
        while (!listing.status.finished && steps < 200000) {
            ZipListingStep(&listing, 1, env);
            steps++;
        }
    }
    ~ZipRun() {
        if (opened) ZipListingClose(&listing);
    }
    ZipRun(const ZipRun&) = delete;
    ZipRun& operator=(const ZipRun&) = delete;

    fixture::ReadEntry Entry(int16_t e) const { return fixture::ReadBack(emitted, e); }

    uint16_t Extract(int32_t entry, fixture::Collected* out) {
        ZipHeader h;
        if (!ZipListedHeader(&listing, entry, &h)) return 0xFFFF;
        ExtractSink sink = {out, fixture::CollectWrite};
        ExtractProgress progress = {out, fixture::CollectProgress};
        return ZipExtract(listing.window, h, sink, progress);
    }
};
