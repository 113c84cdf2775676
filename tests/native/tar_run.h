// A tar listing run to its end over bytes in memory, with extraction of its entries.
#pragma once

#include "host/formats/tar_listing.h"
#include "host/formats/folder_index.h"
#include "tests/native/archive_fixture.h"

struct TarRun : fixture::ListingRun {
    // Has to match the bytes handed in: the listing and every extraction read the same source and
    // are told by this flag whether to inflate it.
    bool gzip;
    TarListing listing;
    // Lives across Extract calls, so a later entry can be read on from where the last extraction
    // stopped.
    TarExtractor extractor;

    explicit TarRun(const fixture::Bytes& b, bool compressed = false, int32_t capacity = LISTING_CAPACITY,
                    const ListingEnvironment& env = fixture::TestEnvironment(), FolderIndex* folders = nullptr)
        : ListingRun(b), gzip(compressed) {
        TarListingOpen(&listing, source, gzip, capacity, fixture::Collect, &emitted);
        // Attached after the open and before the first step, so the index is in place for the
        // first entry.
        if (folders) ListingAttachFolders(&listing.writer, &listing.status, folders);
        TarExtractorInit(&extractor);
        StepToEnd(listing.status, [&] { TarListingStep(&listing, 1, env); });
    }
    ~TarRun() override {
        TarListingClose(&listing);
        TarExtractorClose(&extractor);
    }

    const ListingStatus& Status() const override { return listing.status; }
    uint16_t Extract(int32_t entry, fixture::Collected* out) override {
        TarRecord r;
        // An entry number without a listed record gives 0xFFFF, and nothing reaches out.
        if (!TarListedRecord(&listing, entry, &r)) return 0xFFFF;
        return TarExtract(&extractor, source, gzip, r, SinkInto(out), ReportsInto(out));
    }
};
