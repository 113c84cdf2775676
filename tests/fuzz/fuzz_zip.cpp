// Arbitrary bytes as a ZIP archive: the listing, run to its end with a folder
// index, the extraction of every listed entry, and each folder's files laid
// out as a section of their own. The sanitizers catch any read outside the
// input; the step and output bounds catch a listing that would not end.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "host/formats/folder_section.h"
#include "host/formats/zip_extract.h"
#include "host/formats/zip_listing.h"
#include "tests/fuzz/archive_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySpan span = {data, size};
    ZipListing listing;
    int32_t next = 0;
    if (!ZipListingOpen(&listing, MemorySource(&span), 200, archive_fuzz::CheckChunk, &next)) return 0;
    FolderIndex index;
    FolderIndexInit(&index);
    ListingAttachFolders(&listing.writer, &listing.status, &index);
    ListingEnvironment env = ListingEnvironmentOf(test_code_pages::EncodeDoubleByte, nullptr);
    archive_fuzz::StepToEnd(listing.status, next, [&] { ZipListingStep(&listing, 1, env); });
    for (uint32_t e = 0; e < listing.status.listed && e < 16; e++) {
        ZipHeader h;
        if (!ZipListedHeader(&listing, (int32_t)e, &h)) abort();
        archive_fuzz::Budget budget = {1 << 20};
        ZipExtract(listing.window, h, archive_fuzz::BudgetSink(&budget), archive_fuzz::NoProgress());
    }
    // Every indexed file has its header, belongs in one folder, and each
    // folder's files lay out as a well-formed section of exactly that many.
    if (FolderIndexEntries(&index) != listing.records.size()) abort();
    uint64_t files = 0;
    for (size_t f = 0; f < index.folders.size(); f++) {
        if (f > 0 && (index.folders[f].parent < 0 || (size_t)index.folders[f].parent >= f)) abort();
        if (FolderIndexFind(&index, FolderIndexPath(&index, (int32_t)f)) != (int32_t)f) abort();
        files += index.folders[f].files;
        if (f >= 8) continue;
        int32_t sectionNext = 0;
        FolderSection section;
        FolderSectionOpen(&section, &index, (int32_t)f, 0, archive_fuzz::CheckChunk, &sectionNext);
        while (!section.finished) FolderSectionStep(&section, 1, true);
        uint32_t expected = index.folders[f].files < (uint32_t)LISTING_CAPACITY ? index.folders[f].files
                                                                                 : (uint32_t)LISTING_CAPACITY;
        if (section.entries.size() != expected || sectionNext != (int32_t)expected) abort();
    }
    if (files != FolderIndexEntries(&index)) abort();
    ZipListingClose(&listing);
    return 0;
}
