// The ZIP filter: the central directory listed into the document's section and
// entries extracted from it.
#include <windows.h>

#include "host/chunks/archive_filters.h"
#include "host/formats/zip_extract.h"
#include "host/formats/zip_listing.h"

namespace {

// The listing, and a window of its own for the local headers that extraction
// reads: the listing's window stays on the central directory, so that saving
// entries one after another does not read the directory and the local headers
// in turn into one window.
struct ZipFilterState {
    ZipListing listing;
    SourceWindow localHeaders;
};

ZipListing* ListingOf(void* state) { return &((ZipFilterState*)state)->listing; }

uint32_t Step(void* state, uint32_t maxChunks, const ListingEnvironment& env) {
    return ZipListingStep(ListingOf(state), maxChunks, env);
}

const ListingStatus* Status(void* state) { return &ListingOf(state)->status; }

uint16_t Extract(void* state, int32_t entry, const ExtractSink& sink, const ExtractProgress& progress) {
    ZipFilterState* z = (ZipFilterState*)state;
    ZipHeader h;
    if (!ZipListedHeader(&z->listing, entry, &h)) return EXTRACT_FAILED;
    return ZipExtract(&z->localHeaders, h, sink, progress);
}

void Close(void* state) {
    ZipFilterState* z = (ZipFilterState*)state;
    ZipListingClose(&z->listing);
    delete z;
}

void IndexFolders(void* state, FolderIndex* folders) {
    ZipListing* z = ListingOf(state);
    ListingAttachFolders(&z->writer, &z->status, folders);
}

bool FolderTime(void* state, int32_t folder, EntryTime* time) {
    return ListingFolderTime(&ListingOf(state)->writer, folder, time);
}

}  // namespace

uint32_t ZipFilterOpen(const ArchiveFile& file) {
    ArchiveDocument* d = CreateArchiveDocument(file);
    ZipFilterState* z = new ZipFilterState;
    if (!ZipListingOpen(&z->listing, d->source, LISTING_CAPACITY, EmitChunkToDocument, DocumentContext(d->filter))) {
        delete z;
        AbandonArchiveDocument(d);
        return 0;
    }
    WindowInit(&z->localHeaders, d->source);
    ArchiveFormat format = {z, KIT_KIND_ZIP, Step, Status, Extract, Close, IndexFolders, FolderTime};
    return AttachArchiveFormat(d, format);
}
