/*
 * Lays out selected index records through a listing writer. One of the open functions sets the
 * selection, and repeated calls to FolderSectionStep then resume at scanned while the index grows.
 * The index is only pointed to, so it must outlive the section.
 */
#include "host/formats/folder_section.h"

#include <string.h>

#include "host/formats/entry_search.h"

void FolderSectionOpen(FolderSection* f, const FolderIndex* index, int32_t folder, uint32_t part, ChunkEmitFn emit,
                       void* emitContext) {
    f->index = index;
    f->folder = folder;
    f->part = part;
    // The flat list's part k starts at its k-th share of the entries.
    f->scanned = folder == FOLDER_ALL_FILES ? part * (uint32_t)LISTING_CAPACITY : 0;
    // Starting level with scanned keeps the step from skipping the earlier parts a second time.
    f->met = f->scanned;
    f->key.clear();
    f->chosen.clear();
    f->listsChosen = false;
    f->entries.clear();
    f->finished = false;
    ListingInit(&f->writer, LISTING_CAPACITY, emit, emitContext);
}

void FolderSectionOpenSearch(FolderSection* f, const FolderIndex* index, const std::string& text, uint32_t part,
                             ChunkEmitFn emit, void* emitContext) {
    FolderSectionOpen(f, index, FOLDER_NONE, part, emit, emitContext);
    // Set after the open, which clears the key. An empty text leaves it empty, and the step then
    // matches no entry, as none lies in FOLDER_NONE.
    f->key = SearchKey(text);
}

void FolderSectionOpenChosen(FolderSection* f, const FolderIndex* index, std::vector<uint32_t> entries,
                             ChunkEmitFn emit, void* emitContext) {
    FolderSectionOpen(f, index, FOLDER_NONE, 0, emit, emitContext);
    f->chosen = std::move(entries);
    f->listsChosen = true;
}

// The index's record of an archive entry, when it has one a section can hold.
static bool IndexedRecord(const FolderSection* f, uint32_t entry, const uint8_t** bytes, uint32_t* length) {
    // ListIndexed copies the record without checking its length, so longer ones must be dropped
    // here.
    return FolderIndexRecord(f->index, entry, bytes, length) && *length <= KIT_RECORD_MAX;
}

// Lists one archive entry from its record.
static void ListIndexed(FolderSection* f, uint32_t entry, const uint8_t* bytes, uint32_t length) {
    RecordBuilder r;
    RecordReset(&r);
    memcpy(r.bytes, bytes, length);
    r.length = length;
    // Only accepted records are noted, which keeps positions here in line with the writer's
    // numbering.
    if (ListingAdd(&f->writer, &r) >= 0) f->entries.push_back(entry);
}

uint32_t FolderSectionStep(FolderSection* f, uint32_t maxChunks, bool listingDone) {
    uint32_t emittedBefore = f->writer.emitted;
    if (f->finished) return 0;
    const uint32_t first = f->part * (uint32_t)LISTING_CAPACITY;
    const uint32_t available = f->listsChosen ? (uint32_t)f->chosen.size() : FolderIndexEntries(f->index);
    while (f->scanned < available && !ListingFull(&f->writer) && f->writer.emitted - emittedBefore < maxChunks) {
        const uint8_t* bytes;
        uint32_t length;
        if (f->listsChosen) {
            uint32_t entry = f->chosen[f->scanned++];
            if (IndexedRecord(f, entry, &bytes, &length)) ListIndexed(f, entry, bytes, length);
            continue;
        }
        uint32_t entry = f->scanned++;
        // A search looks in every folder, so this test applies only without a key.
        if (f->key.empty() && f->folder != FOLDER_ALL_FILES && f->index->entryFolder[entry] != f->folder) continue;
        if (!IndexedRecord(f, entry, &bytes, &length)) continue;
        if (!f->key.empty() && !RecordHasKey(bytes, length, f->key)) continue;
        // Matches belonging to earlier parts are counted but not listed: part 1 passes over the
        // first LISTING_CAPACITY matches.
        if (f->met++ < first) continue;
        ListIndexed(f, entry, bytes, length);
    }
    // A full part has all it will ever hold; otherwise the index must be final
    // (the chosen entries are all there from the start).
    bool allIn = ListingFull(&f->writer) || ((listingDone || f->listsChosen) && f->scanned >= available);
    // Finishing sends out the last chunk, so when this step's allowance is spent it waits for the
    // next call.
    if (allIn && f->writer.emitted - emittedBefore < maxChunks) {
        ListingFinish(&f->writer);
        f->finished = true;
    }
    return f->writer.emitted - emittedBefore;
}

bool FolderSectionEntry(const FolderSection* f, int32_t entry, uint32_t* archiveEntry) {
    if (entry < 0 || (size_t)entry >= f->entries.size()) return false;
    *archiveEntry = f->entries[(size_t)entry];
    return true;
}
