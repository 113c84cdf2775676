// Listing a tar archive, plain or inside gzip, a bounded step at a time, and
// extracting its entries, reading on from the last extraction where it can.
#pragma once

#include <stdint.h>

#include <vector>

#include "host/formats/archive_extract.h"
#include "host/formats/archive_listing.h"
#include "host/formats/tar_archive.h"

// Decompressed bytes one step passes over at most while it looks for the next
// header, so that a step stays short inside a large compressed entry.
enum : uint64_t { TAR_STEP_BUDGET = 16u << 20 };

// Where a listed entry's headers begin and how much data it has.
struct TarRecord {
    uint64_t headerOffset;
    uint64_t dataSize;
};

struct TarListing {
    TarStream stream;
    TarParser parser;
    bool compressed;
    std::vector<TarRecord> records;  // by entry number
    ListingWriter writer;
    ListingStatus status;
};

// True when the source holds a tar archive (inside gzip when gzip is set).
bool TarLooksLikeArchive(const ByteSource& source, bool gzip);

void TarListingOpen(TarListing* t, const ByteSource& source, bool gzip, int32_t capacity, ChunkEmitFn emit,
                    void* emitContext);
void TarListingClose(TarListing* t);
uint32_t TarListingStep(TarListing* t, uint32_t maxChunks, const ListingEnvironment& env);
// The record of a listed entry; false for a number not listed.
bool TarListedRecord(const TarListing* t, int32_t entry, TarRecord* record);

struct TarExtractor {
    TarStream stream;
    bool open;
};

void TarExtractorInit(TarExtractor* x);
void TarExtractorClose(TarExtractor* x);
// Writes the data of a listed entry.
uint16_t TarExtract(TarExtractor* x, const ByteSource& source, bool gzip, const TarRecord& record,
                    const ExtractSink& sink, const ExtractProgress& progress);
