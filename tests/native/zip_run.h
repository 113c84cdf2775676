// A ZIP listing run to its end over bytes in memory, with extraction of its entries.
#pragma once

#include "host/formats/zip_extract.h"
#include "host/formats/zip_listing.h"
#include "host/formats/folder_index.h"
#include "tests/native/archive_fixture.h"

// Opens a listing over the base's source and steps it to its end within the constructor, so a test
// that finds opened true can read status and extract at once.
struct ZipRun : fixture::ListingRun {
    ZipListing listing;
    bool opened = false;

    explicit ZipRun(const fixture::Bytes& b, int32_t capacity = LISTING_CAPACITY,
                    const ListingEnvironment& env = fixture::TestEnvironment(), FolderIndex* folders = nullptr)
        : ListingRun(b) {
        opened = ZipListingOpen(&listing, source, capacity, fixture::Collect, &emitted);
        // Attached after the open and before the first step, so the index is in place when
        // stepping begins.
        if (opened && folders) ListingAttachFolders(&listing.writer, &listing.status, folders);
        if (opened) StepToEnd(listing.status, [&] { ZipListingStep(&listing, 1, env); });
    }
    ~ZipRun() override {
        // A failed open leaves nothing to close.
        if (opened) ZipListingClose(&listing);
    }

    const ListingStatus& Status() const override { return listing.status; }
    uint16_t Extract(int32_t entry, fixture::Collected* out) override {
        ZipHeader h;
        // An entry without a listed header ends here, with out untouched.
        if (!ZipListedHeader(&listing, entry, &h)) return 0xFFFF;
        return ZipExtract(listing.window, h, SinkInto(out), ReportsInto(out));
    }
};
