// The tar filter, for plain archives and archives inside gzip: lists them into
// the document's section a bounded number of chunks at a time and extracts
// entries for CHDoFilterSpecial.
#include <windows.h>

#include "host/chunks/archive_filters.h"
#include "host/chunks/producers.h"
#include "host/chunks/qtvch.h"
#include "host/formats/tar_listing.h"

namespace {

struct TarFilter {
    ArchiveFile file;
    ByteSource source;
    bool gzip;
    TarListing listing;
    TarExtractor extractor;
    ListingEnvironment env;
    uint32_t filter;
    bool marked;
};

uint32_t Produce(void* state, uint32_t filter, uint32_t maxChunks) {
    TarFilter* t = (TarFilter*)state;
    uint32_t made = TarListingStep(&t->listing, maxChunks, t->env);
    MarkSectionIfComplete(filter, t->listing.status, &t->marked);
    return made;
}

void Status(void* state, CHKitFilterStatus* status) {
    TarFilter* t = (TarFilter*)state;
    FillKitStatus(t->listing.status, t->gzip ? KIT_KIND_TAR_GZIP : KIT_KIND_TAR, status);
}

void Destroy(void* state) {
    TarFilter* t = (TarFilter*)state;
    TarListingClose(&t->listing);
    TarExtractorClose(&t->extractor);
    CloseArchiveFile(&t->file);
    delete t;
}

uint16_t __cdecl Extract(void* context, int16_t entry, void* file, CHKitProgressFn progress, void* record) {
    TarFilter* t = (TarFilter*)context;
    TarRecord r;
    if (!TarListedRecord(&t->listing, entry, &r)) return EXTRACT_FAILED;
    FileSinkState sinkState = {(HANDLE)file};
    KitProgressState progressState = {progress, record};
    return TarExtract(&t->extractor, t->source, t->gzip, r, FileSink(&sinkState), KitProgress(&progressState));
}

void __cdecl StorageName(void*, int16_t, char* out) {
    if (out) out[0] = 0;
}

}  // namespace

uint32_t TarFilterOpen(const ArchiveFile& file, bool gzip) {
    TarFilter* t = new TarFilter;
    t->file = file;
    t->source = ArchiveFileSource(&t->file);
    if (!TarLooksLikeArchive(t->source, gzip)) {
        delete t;
        return 0;
    }
    t->gzip = gzip;
    t->env = HostListingEnvironment();
    t->marked = false;
    t->filter = CHKitCreateDocument();
    CHKitAddSection(t->filter, 0, KIT_SECTION_ARCHIVE);
    TarListingOpen(&t->listing, t->source, gzip, LISTING_CAPACITY, EmitChunkToDocument, DocumentContext(t->filter));
    TarExtractorInit(&t->extractor);
    ChunkProducer producer = {t, Produce, Status, Destroy, 0};
    KitAttachProducer(t->filter, producer);
    CHKitSetExtractor(t->filter, Extract, StorageName, t);
    return t->filter;
}
