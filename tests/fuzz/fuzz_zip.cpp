// Arbitrary bytes as a ZIP archive: the listing, run to its end, and the
// extraction of every listed entry. The sanitizers catch any read outside the
// input; the step and output bounds catch a listing that would not end.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "host/formats/zip_extract.h"
#include "host/formats/zip_listing.h"
#include "tests/fuzz/archive_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySpan span = {data, size};
    ZipListing listing;
    int32_t next = 0;
    if (!ZipListingOpen(&listing, MemorySource(&span), 200, archive_fuzz::CheckChunk, &next)) return 0;
    ListingEnvironment env = ListingEnvironmentOf(test_code_pages::EncodeDoubleByte, nullptr);
    archive_fuzz::StepToEnd(listing.status, next, [&] { ZipListingStep(&listing, 1, env); });
    for (uint32_t e = 0; e < listing.status.listed && e < 16; e++) {
        ZipHeader h;
        if (!ZipListedHeader(&listing, (int32_t)e, &h)) abort();
        archive_fuzz::Budget budget = {1 << 20};
        ZipExtract(listing.window, h, archive_fuzz::BudgetSink(&budget), archive_fuzz::NoProgress());
    }
    ZipListingClose(&listing);
    return 0;
}
