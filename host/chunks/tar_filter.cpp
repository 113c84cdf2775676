// The tar filter, for plain archives and archives inside gzip: the headers
// listed into the document's section and entries extracted, reading on from
// the last extraction where it can.
#include <windows.h>

#include "host/chunks/archive_filters.h"
#include "host/formats/tar_listing.h"

namespace {

// The state behind the void pointer of each callback below, allocated in TarFilterOpen and deleted
// in Close. The extractor is kept here rather than in Extract so that what it holds survives from
// one entry to the next.
struct TarFormat {
    ByteSource source;
    bool gzip;
    TarListing listing;
    TarExtractor extractor;
};

uint32_t Step(void* state, uint32_t maxChunks, const ListingEnvironment& env) {
    return TarListingStep(&((TarFormat*)state)->listing, maxChunks, env);
}

const ListingStatus* Status(void* state) { return &((TarFormat*)state)->listing.status; }

// The entry's record comes from the listing, so an entry the listing cannot give fails without
// reaching the extractor.
uint16_t Extract(void* state, int32_t entry, const ExtractSink& sink, const ExtractProgress& progress) {
    TarFormat* t = (TarFormat*)state;
    TarRecord r;
    if (!TarListedRecord(&t->listing, entry, &r)) return EXTRACT_FAILED;
    return TarExtract(&t->extractor, t->source, t->gzip, r, sink, progress);
}

// Listing and extractor are members of the state, so both are closed before it is deleted.
void Close(void* state) {
    TarFormat* t = (TarFormat*)state;
    TarListingClose(&t->listing);
    TarExtractorClose(&t->extractor);
    delete t;
}

void IndexFolders(void* state, FolderIndex* folders) {
    TarListing* t = &((TarFormat*)state)->listing;
    ListingAttachFolders(&t->writer, &t->status, folders);
}

}  // namespace

// The source is probed before any tar state exists, so a refusal has only the document to abandon,
// and returns 0.
uint32_t TarFilterOpen(const ArchiveFile& file, bool gzip) {
    ArchiveDocument* d = CreateArchiveDocument(file);
    if (!TarLooksLikeArchive(d->source, gzip)) {
        AbandonArchiveDocument(d);
        return 0;
    }
    TarFormat* t = new TarFormat;
    t->source = d->source;
    t->gzip = gzip;
    TarListingOpen(&t->listing, t->source, gzip, LISTING_CAPACITY, EmitChunkToDocument, DocumentContext(d->filter));
    TarExtractorInit(&t->extractor);
    ArchiveFormat format = {t,     gzip ? (uint32_t)KIT_KIND_TAR_GZIP : (uint32_t)KIT_KIND_TAR,
                            Step,  Status,
                            Extract, Close,
                            IndexFolders};
    return AttachArchiveFormat(d, format);
}
