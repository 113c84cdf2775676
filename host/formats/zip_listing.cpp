#include "host/formats/zip_listing.h"

#include <algorithm>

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
    z->linksKnown = false;
    LinkTableInit(&z->links);
    z->deferred.clear();
    z->drained = 0;
    z->spansInOrder.clear();
    z->spans.clear();
    z->refused.clear();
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
    LinkTableInit(&z->links);
    z->deferred.clear();
    z->spansInOrder.clear();
    z->spansInOrder.shrink_to_fit();
    z->spans.clear();
    z->refused.clear();
}

enum : uint64_t { ZIP_LOCAL_HEADER_SIZE = 30 };

// Whether an entry of the central directory lies in bytes an earlier one
// claimed; an entry that does not claims its own. What an entry takes at least
// is its local header's fixed part and its compressed data: many records
// pointing at one entry's data would make one small archive write gigabytes.
static bool SharesData(ZipListing* z, const ZipHeader& h) {
    if (z->localScan || h.compressedSize == 0) return false;
    uint64_t start = h.localOffset;
    uint64_t end = start + ZIP_LOCAL_HEADER_SIZE + h.compressedSize;
    if (end < start) return true;
    // In either set only the span that begins next at or after start and the
    // one before it can reach into [start, end).
    std::vector<std::pair<uint64_t, uint64_t>>& inOrder = z->spansInOrder;
    auto after = std::lower_bound(inOrder.begin(), inOrder.end(), start,
                                  [](const std::pair<uint64_t, uint64_t>& s, uint64_t at) { return s.first < at; });
    if (after != inOrder.end() && after->first < end) return true;
    if (after != inOrder.begin() && std::prev(after)->second > start) return true;
    auto next = z->spans.lower_bound(start);
    if (next != z->spans.end() && next->first < end) return true;
    if (next != z->spans.begin() && std::prev(next)->second > start) return true;
    if (after == inOrder.end()) inOrder.emplace_back(start, end);
    else z->spans.emplace_hint(next, start, end);
    return false;
}

static bool ReadRecord(ZipListing* z, uint64_t offset, ZipHeader* h) {
    if (z->localScan) return ZipReadLocal(z->window, offset, h);
    return ZipReadCentral(z->window, offset, z->end, z->directory.bias, h);
}

namespace {

// Takes a record into the table of names: a file that can be extracted, or a
// symbolic link with its target.
void Remember(ZipListing* z, const ZipHeader& h, uint64_t offset) {
    std::string path;
    if (!NormalizeArchivePath(h.name, &path) || path.empty()) return;
    ArchiveEntry e;
    LocalTimeConverter none = {nullptr, nullptr};
    ZipDescribeEntry(h, none, &e);
    if (e.kind == ENTRY_FILE && !e.encrypted && !e.unsupported)
        LinkTableSetFile(&z->links, path, LinkedFile{(int64_t)offset, e.size, e.code, ZipEntryTime(h)});
    else if (e.kind == ENTRY_LINK)
        LinkTableSetSymlink(&z->links, path, ZipReadLinkTarget(z->window, h));
}

// Makes the table of names from the records before the first link.
void LearnLinks(ZipListing* z, uint64_t upTo) {
    z->linksKnown = true;
    ZipHeader h;
    for (uint64_t at = z->directory.start; at < upTo && ReadRecord(z, at, &h); at = h.recordEnd) Remember(z, h, at);
}

// A directory whose stated size is short of its records: they go on up to
// the end records, as unzip finds them. True when a record follows there.
bool RecordsGoOn(ZipListing* z) {
    ZipHeader h;
    if (z->localScan || z->end >= z->directory.limit ||
        !ZipReadCentral(z->window, z->next, z->directory.limit, z->directory.bias, &h))
        return false;
    z->end = z->directory.limit;
    return true;
}

void ShowAsFile(ArchiveEntry* e, const LinkedFile& f) {
    e->kind = ENTRY_FILE;
    e->size = f.size;
    e->code = f.code;
}

void Add(ZipListing* z, const ArchiveEntry& e, uint64_t record, const ListingEnvironment& env) {
    if (!ListingAddEntry(&z->writer, &z->status, e, env.codec)) return;
    if (e.sharesData) {
        z->refused.push_back((int32_t)z->records.size());
        z->status.sharingData++;
    }
    z->records.push_back(record);
}

// Lists the links that waited for the end: those that now name a file first,
// then those that stay links. Answers whether all have been listed.
bool DrainLinks(ZipListing* z, uint32_t emittedBefore, uint32_t maxChunks, const ListingEnvironment& env) {
    auto resolve = [z](const ZipDeferredLink& d, LinkedFile* f) {
        return ResolveSymlink(z->links, d.path, d.target, f) == LINK_RESOLVED;
    };
    if (z->drained == 0) {
        LinkedFile f;
        std::stable_partition(z->deferred.begin(), z->deferred.end(),
                              [&](const ZipDeferredLink& d) { return resolve(d, &f); });
    }
    while (z->drained < z->deferred.size() && z->writer.emitted - emittedBefore < maxChunks) {
        ZipDeferredLink& d = z->deferred[z->drained++];
        LinkedFile f;
        uint64_t record = d.record;
        if (resolve(d, &f)) {
            ShowAsFile(&d.entry, f);
            record = (uint64_t)f.dataHeader;
        }
        uint32_t passedOver = 0;
        if (ListingPlace(&z->writer, &z->status, d.entry.kind, &passedOver) == PLACE_ADD) Add(z, d.entry, record, env);
    }
    return z->drained >= z->deferred.size();
}

}  // namespace

uint32_t ZipListingStep(ZipListing* z, uint32_t maxChunks, const ListingEnvironment& env) {
    uint32_t emittedBefore = z->writer.emitted;
    uint32_t passedOver = 0;
    // Both keep the room of their texts from record to record.
    ZipHeader h;
    ArchiveEntry e;
    while (!z->status.finished && ListingStepGoesOn(&z->writer, emittedBefore, maxChunks, passedOver)) {
        if (z->next >= z->end) {
            // A directory with fewer records than its end record counts was cut
            // or overwritten. Counts of 65,536 and more wrap in 16 bits.
            if (!z->localScan && z->drained == 0) {
                uint64_t expected = z->directory.entryCount;
                bool wrapped = !z->directory.zip64 && z->recordsRead > expected &&
                               (z->recordsRead & 0xFFFF) == (expected & 0xFFFF);
                bool fewer = z->recordsRead < expected && !wrapped;
                if (fewer && RecordsGoOn(z)) continue;
                if (fewer) z->status.damaged = true;
            }
            if (!DrainLinks(z, emittedBefore, maxChunks, env)) break;
            ListingComplete(&z->writer, &z->status);
            break;
        }
        if (!ReadRecord(z, z->next, &h) && !(RecordsGoOn(z) && ReadRecord(z, z->next, &h))) {
            // In a local scan the records simply end where the central
            // directory would have begun.
            z->status.damaged = true;
            z->end = z->next;
            continue;
        }
        z->recordsRead++;
        uint64_t offset = z->next;
        z->next = h.recordEnd;
        uint64_t done = z->localScan ? z->next : z->next - z->directory.start;
        z->status.bytesDone = done < z->status.bytesTotal ? done : z->status.bytesTotal;
        EntryKind kind = ZipEntryKind(h);
        if (kind == ENTRY_LINK && !z->linksKnown && !z->localScan) LearnLinks(z, offset);
        if (z->linksKnown) Remember(z, h, offset);
        uint64_t record = offset;
        bool described = kind == ENTRY_LINK;
        if (kind == ENTRY_LINK) {
            ZipDescribeEntry(h, env.local, &e);
            std::string target = ZipReadLinkTarget(z->window, h);
            if (!target.empty()) {
                e.text = "-> " + target;
                e.textKind = e.pathKind;
            }
            std::string path;
            LinkedFile f;
            bool named = NormalizeArchivePath(h.name, &path) && !path.empty();
            if (!named || ResolveSymlink(z->links, path, target, &f) != LINK_RESOLVED) {
                z->deferred.push_back(ZipDeferredLink{e, offset, path, target});
                continue;
            }
            ShowAsFile(&e, f);
            record = (uint64_t)f.dataHeader;
            kind = ENTRY_FILE;
        }
        ListingPlacement place = ListingPlace(&z->writer, &z->status, kind, &passedOver);
        if (place == PLACE_STOP) break;
        if (place == PLACE_NONE) continue;
        if (!described) {
            ZipDescribeEntry(h, env.local, &e);
            e.sharesData = e.kind == ENTRY_FILE && SharesData(z, h);
        }
        Add(z, e, record, env);
    }
    return z->writer.emitted - emittedBefore;
}

bool ZipListedHeader(ZipListing* z, int32_t entry, ZipHeader* h) {
    if (entry < 0 || (size_t)entry >= z->records.size()) return false;
    return ReadRecord(z, z->records[(size_t)entry], h);
}

bool ZipEntryRefused(const ZipListing* z, int32_t entry) {
    return std::binary_search(z->refused.begin(), z->refused.end(), entry);
}
