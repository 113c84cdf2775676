// The ZIP filter: lists the archive into the document's section a bounded
// number of chunks at a time and extracts entries for CHDoFilterSpecial.
#include <windows.h>

#include "host/chunks/archive_filters.h"
#include "host/chunks/producers.h"
#include "host/chunks/qtvch.h"
#include "host/formats/zip_extract.h"
#include "host/formats/zip_listing.h"

namespace {

struct ZipFilter {
    ArchiveFile file;
    ByteSource source;
    ZipListing listing;
    ListingEnvironment env;
    uint32_t filter;
    bool marked;
};

uint32_t Produce(void* state, uint32_t filter, uint32_t maxChunks) {
    ZipFilter* z = (ZipFilter*)state;
    uint32_t made = ZipListingStep(&z->listing, maxChunks, z->env);
    MarkSectionIfComplete(filter, z->listing.status, &z->marked);
    return made;
}

void Status(void* state, CHKitFilterStatus* status) {
    ZipFilter* z = (ZipFilter*)state;
    FillKitStatus(z->listing.status, KIT_KIND_ZIP, status);
}

void Destroy(void* state) {
    ZipFilter* z = (ZipFilter*)state;
    ZipListingClose(&z->listing);
    CloseArchiveFile(&z->file);
    delete z;
}

uint16_t __cdecl Extract(void* context, int16_t entry, void* file, CHKitProgressFn progress, void* record) {
    ZipFilter* z = (ZipFilter*)context;
    ZipHeader h;
    if (!ZipListedHeader(&z->listing, entry, &h)) return EXTRACT_FAILED;
    FileSinkState sinkState = {(HANDLE)file};
    KitProgressState progressState = {progress, record};
    return ZipExtract(z->listing.window, h, FileSink(&sinkState), KitProgress(&progressState));
}

void __cdecl StorageName(void*, int16_t, char* out) {
    if (out) out[0] = 0;
}

}  // namespace

uint32_t ZipFilterOpen(const ArchiveFile& file) {
    ZipFilter* z = new ZipFilter;
    z->file = file;
    z->source = ArchiveFileSource(&z->file);
    z->env = HostListingEnvironment();
    z->marked = false;
    z->filter = CHKitCreateDocument();
    if (!ZipListingOpen(&z->listing, z->source, LISTING_CAPACITY, EmitChunkToDocument, DocumentContext(z->filter))) {
        CHKitDestroyDocument(z->filter);
        delete z;
        return 0;
    }
    CHKitAddSection(z->filter, 0, KIT_SECTION_ARCHIVE);
    ChunkProducer producer = {z, Produce, Status, Destroy, 0};
    KitAttachProducer(z->filter, producer);
    CHKitSetExtractor(z->filter, Extract, StorageName, z);
    return z->filter;
}
