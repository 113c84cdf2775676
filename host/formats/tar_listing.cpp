/*
 * Lists the entries of a tar stream in bounded steps and copies the data of a listed entry to a
 * sink. A listing is opened, stepped until its status is finished and then closed; its parser
 * remembers where a step broke off, and the records tie entry numbers to header offsets.
 * Extraction takes such a record and works on a stream of its own that stays open between calls,
 * so entries taken in archive order need no second pass over a compressed file.
 */
#include "host/formats/tar_listing.h"

bool TarLooksLikeArchive(const ByteSource& source, bool gzip) {
    TarStream s;
    TarStreamOpen(&s, source, gzip);
    uint8_t block[TAR_BLOCK];
    // A source shorter than one block fails the length test first, so the unfilled buffer is never
    // examined.
    bool found = TarStreamRead(&s, block, TAR_BLOCK) == TAR_BLOCK && TarLooksLikeHeader(block, TAR_BLOCK);
    TarStreamClose(&s);
    return found;
}

void TarListingOpen(TarListing* t, const ByteSource& source, bool gzip, int32_t capacity, ChunkEmitFn emit,
                    void* emitContext) {
    TarStreamOpen(&t->stream, source, gzip);
    TarParserInit(&t->parser, &t->stream);
    t->compressed = gzip;
    t->records.clear();
    ListingInit(&t->writer, capacity, emit, emitContext);
    ResetListingStatus(&t->status, source.size);
}

// After a finished listing the stream has already been closed by Finish, so TarStreamClose has to
// tolerate a second call.
void TarListingClose(TarListing* t) {
    TarStreamClose(&t->stream);
    t->records.clear();
    t->records.shrink_to_fit();
}

static void Finish(TarListing* t) {
    // Merged before ListingComplete, which is handed the status.
    t->status.damaged = t->status.damaged || t->parser.damaged;
    ListingComplete(&t->writer, &t->status);
    // The listing's stream is not needed any more; extraction has its own.
    TarStreamClose(&t->stream);
}

uint32_t TarListingStep(TarListing* t, uint32_t maxChunks, const ListingEnvironment& env) {
    uint32_t emittedBefore = t->writer.emitted;
    uint32_t passedOver = 0;
    uint64_t budget = TAR_STEP_BUDGET;
    TarEntryHeader h;
    while (!t->status.finished && ListingStepGoesOn(&t->writer, emittedBefore, maxChunks, passedOver)) {
        TarNextResult r = TarNext(&t->parser, &h, &budget);
        // Paused inside a long entry: the listing goes on with the next step.
        t->status.bytesDone = TarStreamSourcePosition(&t->stream);
        // The parser keeps the rest of the skip in pendingSkip. With a budget of 16 MiB, a
        // compressed entry of 100 MiB can take seven steps to pass.
        if (r == TAR_NEXT_PAUSED) break;
        if (r == TAR_NEXT_END) {
            Finish(t);
            break;
        }
        ListingPlacement place = ListingPlace(&t->writer, &t->status, TarEntryKind(h), &passedOver);
        if (place == PLACE_STOP) break;
        if (place == PLACE_NONE) continue;
        ArchiveEntry e;
        TarDescribeEntry(h, t->compressed, env.local, &e);
        // A record is added only together with its entry; a record without one would shift the
        // numbers TarListedRecord looks up.
        if (ListingAddEntry(&t->writer, &t->status, e, env.codec)) t->records.push_back(TarRecord{h.headerOffset, h.size});
    }
    return t->writer.emitted - emittedBefore;
}

bool TarListedRecord(const TarListing* t, int32_t entry, TarRecord* record) {
    if (entry < 0 || (size_t)entry >= t->records.size()) return false;
    *record = t->records[(size_t)entry];
    return true;
}

void TarExtractorInit(TarExtractor* x) {
    x->open = false;
    x->stream.gzip = nullptr;
}

void TarExtractorClose(TarExtractor* x) {
    if (x->open) TarStreamClose(&x->stream);
    x->open = false;
}

enum : uint32_t { COPY_BLOCK = 65536, SKIP_SLICE = 1u << 20 };

// While x is open its stream is reused and source is not looked at, so x must be closed before it
// serves another archive.
uint16_t TarExtract(TarExtractor* x, const ByteSource& source, bool gzip, const TarRecord& record,
                    const ExtractSink& sink, const ExtractProgress& progress) {
    const uint64_t headerOffset = record.headerOffset;
    // Read on from where the last extraction stopped when the entry lies
    // ahead; a compressed stream cannot go back and starts again.
    if (!x->open) {
        TarStreamOpen(&x->stream, source, gzip);
        x->open = true;
    } else if (x->stream.position > headerOffset || x->stream.truncated || x->stream.corrupt) {
        TarStreamRewind(&x->stream);
    }
    TarStream* s = &x->stream;
    // Cannot wrap: the stream is at its start or at most at headerOffset here.
    const uint64_t skip = headerOffset - s->position;
    // Decompressing the data in front of the entry is part of the work.
    const uint64_t before = gzip ? skip : 0;

    ProgressMeter meter;
    // For a gzip entry of 2 MiB whose headers begin 5 MiB ahead the total is 7 MiB; in a plain
    // archive it is 2 MiB.
    MeterInit(&meter, progress, before + record.dataSize);
    if (MeterUpdate(&meter, 0)) return EXTRACT_FAILED;
    uint64_t skipped = 0;
    while (skipped < skip) {
        uint64_t slice = skip - skipped < (uint64_t)SKIP_SLICE ? skip - skipped : (uint64_t)SKIP_SLICE;
        uint64_t done = TarStreamSkip(s, slice);
        skipped += done;
        if (done < slice) return EXTRACT_DAMAGED;
        // In a plain archive the skip is not part of the total, so it is not reported.
        if (gzip && MeterUpdate(&meter, skipped)) return EXTRACT_FAILED;
    }

    TarParser parser;
    TarParserInit(&parser, s);
    TarEntryHeader h;
    uint64_t budget = UINT64_MAX;
    // The unlimited budget rules out a pause. An entry that starts anywhere else means the record
    // does not fit this data.
    if (TarNext(&parser, &h, &budget) != TAR_NEXT_ENTRY || h.headerOffset != headerOffset) return EXTRACT_DAMAGED;
    ArchiveEntry e;
    LocalTimeConverter none = {nullptr, nullptr};
    TarDescribeEntry(h, gzip, none, &e);
    if (e.kind != ENTRY_FILE || e.unsupported) return EXTRACT_FAILED;

    meter.total = before + h.size;
    std::vector<uint8_t> buffer(COPY_BLOCK);
    uint64_t left = h.size;
    while (left > 0) {
        uint32_t n = left < COPY_BLOCK ? (uint32_t)left : COPY_BLOCK;
        uint32_t got = TarStreamRead(s, buffer.data(), n);
        // What was read is written before a short read is reported, so the sink keeps the part
        // that could be recovered.
        if (got > 0 && !sink.write(sink.context, buffer.data(), got)) return EXTRACT_FAILED;
        if (got < n) return EXTRACT_DAMAGED;
        left -= n;
        if (MeterUpdate(&meter, before + (h.size - left))) return EXTRACT_FAILED;
    }
    // An empty file never enters the loop and reaches its full total here.
    if (MeterUpdate(&meter, meter.total)) return EXTRACT_FAILED;
    return EXTRACT_OK;
}
