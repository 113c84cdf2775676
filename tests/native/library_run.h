// An archive listing through libarchive run to its end over bytes in memory,
// with extraction of its entries.
#pragma once

#include "host/formats/folder_index.h"
#include "host/formats/library_listing.h"
#include "tests/native/archive_fixture.h"

// Lists an archive held in memory to its end while being constructed, so a test finds the listing
// finished and can go straight to checking it or extracting. The shape identified from the bytes
// serves both the listing and every later extraction, and each extraction starts from the record
// the listing kept for that entry.
struct LibraryRun : fixture::ListingRun {
    LibraryShape shape;
    LibraryListing listing;
    // Kept from one Extract to the next: entries taken in archive order share a pass, while one
    // behind the reader costs a new pass.
    LibraryExtractor extractor;

    explicit LibraryRun(const fixture::Bytes& b, int32_t capacity = LISTING_CAPACITY,
                        const ListingEnvironment& env = fixture::TestEnvironment(), FolderIndex* folders = nullptr,
                        const std::string& name = "data.gz")
        : ListingRun(b) {
        int format, filter;
        shape = LibraryIdentify(source, &format, &filter);
        LibraryListingOpen(&listing, source, shape, SingleEntryName(name), capacity, fixture::Collect, &emitted);
        // Attached after opening and before the first step, so the whole listing runs with the
        // folders in place.
        if (folders) ListingAttachFolders(&listing.writer, &listing.status, folders);
        LibraryExtractorInit(&extractor);
        StepToEnd(listing.status, [&] { LibraryListingStep(&listing, 1, env); });
    }
    ~LibraryRun() override {
        // The source belongs to the base, which is destroyed after this body, so it is still there
        // while both close.
        LibraryListingClose(&listing);
        LibraryExtractorClose(&extractor);
    }

    const ListingStatus& Status() const override { return listing.status; }
    uint16_t Extract(int32_t entry, fixture::Collected* out) override {
        LibraryRecord r;
        // An entry without a record gives 0xFFFF and leaves the extractor's pass where it was.
        if (!LibraryListedRecord(&listing, entry, &r)) return 0xFFFF;
        return LibraryExtract(&extractor, source, shape, r, SinkInto(out), ReportsInto(out));
    }
};

// The tar tests' name for it: plain and compressed tar alike.
struct TarRun : LibraryRun {
    // The compressed flag changes nothing, as the shape comes from the bytes.
    explicit TarRun(const fixture::Bytes& b, bool compressed = false, int32_t capacity = LISTING_CAPACITY,
                    const ListingEnvironment& env = fixture::TestEnvironment(), FolderIndex* folders = nullptr)
        : LibraryRun(b, capacity, env, folders) {
        (void)compressed;
    }
};
