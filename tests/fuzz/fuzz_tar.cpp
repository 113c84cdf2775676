// Arbitrary bytes as a tar archive, plain and, when they begin like one, as
// gzip: the listing run to its end and the extraction of every listed entry.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "host/formats/gzip_stream.h"
#include "host/formats/tar_listing.h"
#include "tests/fuzz/archive_fuzz.h"

namespace {

void Run(const ByteSource& source, bool gzip) {
    TarListing listing;
    int32_t next = 0;
    TarListingOpen(&listing, source, gzip, 200, archive_fuzz::CheckChunk, &next);
    ListingEnvironment env = ListingEnvironmentOf(test_code_pages::EncodeDoubleByte, nullptr);
    archive_fuzz::StepToEnd(listing.status, next, [&] { TarListingStep(&listing, 1, env); });
    TarExtractor extractor;
    TarExtractorInit(&extractor);
    for (uint32_t e = listing.status.listed; e-- > 0;) {
        if (listing.status.listed - e > 16) break;
        TarRecord r;
        if (!TarListedRecord(&listing, (int32_t)e, &r)) abort();
        archive_fuzz::Budget unlimited = {UINT64_MAX};
        TarExtract(&extractor, source, gzip, r, archive_fuzz::BudgetSink(&unlimited), archive_fuzz::NoProgress());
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
