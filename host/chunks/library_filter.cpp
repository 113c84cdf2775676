// The filter for everything libarchive reads: tar in any compression, 7z, CAB,
// ISO 9660, cpio, ar, RAR and the rest, and files that are only compressed.
// The headers are listed into the document's section and entries extracted,
// reading on from the last extraction where it can.
#include <windows.h>

#include <archive.h>

#include "host/chunks/archive_filters.h"
#include "host/formats/library_listing.h"

namespace {

struct LibraryFormatState {
    ByteSource source;
    LibraryShape shape;
    LibraryListing listing;
    LibraryExtractor extractor;
};

uint32_t Step(void* state, uint32_t maxChunks, const ListingEnvironment& env) {
    return LibraryListingStep(&((LibraryFormatState*)state)->listing, maxChunks, env);
}

const ListingStatus* Status(void* state) { return &((LibraryFormatState*)state)->listing.status; }

uint16_t Extract(void* state, int32_t entry, const ExtractSink& sink, const ExtractProgress& progress) {
    LibraryFormatState* t = (LibraryFormatState*)state;
    LibraryRecord r;
    if (!LibraryListedRecord(&t->listing, entry, &r)) return EXTRACT_FAILED;
    return LibraryExtract(&t->extractor, t->source, t->shape, r, sink, progress);
}

void Close(void* state) {
    LibraryFormatState* t = (LibraryFormatState*)state;
    LibraryListingClose(&t->listing);
    LibraryExtractorClose(&t->extractor);
    delete t;
}

void IndexFolders(void* state, FolderIndex* folders) {
    LibraryListing* l = &((LibraryFormatState*)state)->listing;
    ListingAttachFolders(&l->writer, &l->status, folders);
}

bool FolderTime(void* state, int32_t folder, EntryTime* time) {
    return ListingFolderTime(&((LibraryFormatState*)state)->listing.writer, folder, time);
}

// The kind the status reports: tar keeps its own kinds.
uint32_t KindOf(LibraryShape shape, int format, int filter) {
    if (shape == LIBRARY_SINGLE) return KIT_KIND_COMPRESSED;
    if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR) {
        if (filter == ARCHIVE_FILTER_NONE) return KIT_KIND_TAR;
        if (filter == ARCHIVE_FILTER_GZIP) return KIT_KIND_TAR_GZIP;
    }
    return KIT_KIND_LIBRARY;
}

}  // namespace

uint32_t LibraryFilterOpen(const ArchiveFile& file, const char* path, LibraryShape shape, int format, int filter) {
    ArchiveDocument* d = CreateArchiveDocument(file);
    LibraryFormatState* t = new LibraryFormatState;
    t->source = d->source;
    t->shape = shape;
    LibraryListingOpen(&t->listing, t->source, shape, SingleEntryName(path ? path : ""), LISTING_CAPACITY,
                       EmitChunkToDocument, DocumentContext(d->filter));
    LibraryExtractorInit(&t->extractor);
    uint32_t kind = KindOf(shape, format, filter);
    ArchiveFormat attached = {t, kind, Step, Status, Extract, Close, IndexFolders, FolderTime};
    return AttachArchiveFormat(d, attached);
}
