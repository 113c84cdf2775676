#include "host/formats/zip_listing.h"

bool ZipListingOpen(ZipListing* z, const ByteSource& source, int32_t capacity, ChunkEmitFn emit, void* emitContext) {
    z->window = nullptr;
    ZipDirectory dir;
    ZipDirectoryResult found = ZipFindDirectory(source, &dir);
    uint8_t head[4] = {0};
    bool looksLikeZip = source.size >= 4 && SourceRead(source, 0, head, 4) && ZipLooksLikeArchive(head, 4);
    if (found == ZIP_DIRECTORY_MISSING && !looksLikeZip) return false;

    z->window = new SourceWindow;
    WindowInit(z->window, source);
    z->directory = dir;
    z->recordsRead = 0;
    z->records.clear();
    ListingInit(&z->writer, capacity, emit, emitContext);
    ResetListingStatus(&z->status, source.size);
    if (found == ZIP_DIRECTORY_FOUND) {
        z->localScan = false;
        z->next = dir.start;
        z->end = dir.end;
        // Progress runs over the directory, which is all the listing reads.
        z->status.bytesTotal = dir.end - dir.start;
    } else {
        // A spanned archive's part, or an archive without its end: what the
        // local headers give, and the user is told.
        z->localScan = true;
        z->next = 0;
        z->end = found == ZIP_DIRECTORY_SPANNED ? 0 : source.size;
        z->status.damaged = true;
    }
    return true;
}

void ZipListingClose(ZipListing* z) {
    delete z->window;
    z->window = nullptr;
    z->records.clear();
    z->records.shrink_to_fit();
}

static bool ReadRecord(ZipListing* z, uint64_t offset, ZipHeader* h) {
    if (z->localScan) return ZipReadLocal(z->window, offset, h);
    return ZipReadCentral(z->window, offset, z->end, z->directory.bias, h);
}

uint32_t ZipListingStep(ZipListing* z, uint32_t maxChunks, const ListingEnvironment& env) {
    uint32_t emittedBefore = z->writer.emitted;
    uint32_t passedOver = 0;
    ZipHeader h;
    while (!z->status.finished && ListingStepGoesOn(&z->writer, emittedBefore, maxChunks, passedOver)) {
        if (z->next >= z->end) {
            // A directory with fewer records than its end record counts was cut
            // or overwritten. Counts of 65,536 and more wrap in 16 bits.
            if (!z->localScan) {
                uint64_t expected = z->directory.entryCount;
                bool wrapped = !z->directory.zip64 && z->recordsRead > expected &&
                               (z->recordsRead & 0xFFFF) == (expected & 0xFFFF);
                if (z->recordsRead < expected && !wrapped) z->status.damaged = true;
            }
            ListingComplete(&z->writer, &z->status);
            break;
        }
        if (!ReadRecord(z, z->next, &h)) {
            // In a local scan the records simply end where the central
            // directory would have begun.
            z->status.damaged = true;
            ListingComplete(&z->writer, &z->status);
            break;
        }
        z->recordsRead++;
        uint64_t offset = z->next;
        z->next = h.recordEnd;
        uint64_t done = z->localScan ? z->next : z->next - z->directory.start;
        z->status.bytesDone = done < z->status.bytesTotal ? done : z->status.bytesTotal;
        ListingPlacement place = ListingPlace(&z->writer, &z->status, ZipEntryKind(h), &passedOver);
        if (place == PLACE_STOP) break;
        if (place == PLACE_NONE) continue;
        ArchiveEntry e;
        ZipDescribeEntry(h, env.local, &e);
        if (e.kind == ENTRY_LINK) {
            std::string target = ZipReadLinkTarget(z->window, h);
            if (!target.empty()) {
                e.text = "-> " + target;
                e.textKind = e.pathKind;
            }
        }
        if (ListingAddEntry(&z->writer, &z->status, e, env.codec)) z->records.push_back(offset);
    }
    return z->writer.emitted - emittedBefore;
}

bool ZipListedHeader(ZipListing* z, int32_t entry, ZipHeader* h) {
    if (entry < 0 || (size_t)entry >= z->records.size()) return false;
    return ReadRecord(z, z->records[(size_t)entry], h);
}
