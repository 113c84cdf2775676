// The ZIP filter: the central directory listed into the document's section and
// entries extracted from it.
#include <windows.h>

#include "host/chunks/archive_filters.h"
#include "host/formats/zip_extract.h"
#include "host/formats/zip_listing.h"

namespace {

uint32_t Step(void* state, uint32_t maxChunks, const ListingEnvironment& env) {
    return ZipListingStep((ZipListing*)state, maxChunks, env);
}

const ListingStatus* Status(void* state) { return &((ZipListing*)state)->status; }

uint16_t Extract(void* state, int32_t entry, const ExtractSink& sink, const ExtractProgress& progress) {
    ZipListing* z = (ZipListing*)state;
    ZipHeader h;
    if (!ZipListedHeader(z, entry, &h)) return EXTRACT_FAILED;
    return ZipExtract(z->window, h, sink, progress);
}

void Close(void* state) {
    ZipListing* z = (ZipListing*)state;
    ZipListingClose(z);
    delete z;
}

void IndexFolders(void* state, FolderIndex* folders) {
    ZipListing* z = (ZipListing*)state;
    ListingAttachFolders(&z->writer, &z->status, folders);
}

bool FolderTime(void* state, int32_t folder, EntryTime* time) {
    return ListingFolderTime(&((ZipListing*)state)->writer, folder, time);
}

}  // namespace

uint32_t ZipFilterOpen(const ArchiveFile& file) {
    ArchiveDocument* d = CreateArchiveDocument(file);
    ZipListing* z = new ZipListing;
    if (!ZipListingOpen(z, d->source, LISTING_CAPACITY, EmitChunkToDocument, DocumentContext(d->filter))) {
        delete z;
        AbandonArchiveDocument(d);
        return 0;
    }
    ArchiveFormat format = {z, KIT_KIND_ZIP, Step, Status, Extract, Close, IndexFolders, FolderTime};
    return AttachArchiveFormat(d, format);
}
