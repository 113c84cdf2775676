// Folder documents: one folder's files (one numbered part of them) as a
// section of their own, laid out from the archive document's folder index.
// Producing a folder document lets the archive's filter read on first, so the
// section grows as the archive is read; its entries are extracted by the
// archive's format under their archive entry numbers.
#include <windows.h>
#include <string.h>

#include <algorithm>

#include "host/chunks/archive_filters.h"
#include "host/chunks/producers.h"
#include "host/chunks/qtvch.h"
#include "host/formats/folder_section.h"
#include "host/formats/list_order.h"

namespace {

// State behind one folder document, shared by the producer callbacks and the extractor. `archive`
// is borrowed: producing, status, extraction and even Destroy reach through it, so the archive
// document must outlive this one. `marked` records that the section was already flagged complete.
struct FolderDocument {
    ArchiveDocument* archive;
    uint32_t filter;
    FolderSection section;
    bool marked;
};

bool ArchiveDone(const ArchiveDocument* a) { return a->format.status(a->format.state)->finished; }

// Sets the complete flag once, however often this is called: `marked` makes later calls return
// early.
void MarkIfFinished(FolderDocument* f) {
    if (f->marked || !f->section.finished) return;
    CHKitSetSectionFlags(f->filter, 0, KIT_SECTION_COMPLETE);
    f->marked = true;
}

// The archive reads on first, so that its new entries are in the index before the section steps
// over it. ArchiveDone is asked again afterwards, because that read may have been the last one and
// the section must learn of it in the same call. The result counts this section's chunks, not the
// archive's.
uint32_t Produce(void* state, uint32_t, uint32_t maxChunks) {
    FolderDocument* f = (FolderDocument*)state;
    if (!ArchiveDone(f->archive)) CHKitProduce(f->archive->filter, maxChunks);
    uint32_t made = FolderSectionStep(&f->section, maxChunks, ArchiveDone(f->archive));
    MarkIfFinished(f);
    return made;
}

void FillStatus(void* state, CHKitFilterStatus* out) {
    FolderDocument* f = (FolderDocument*)state;
    // The archive's status goes in first as a base; the assignments below then replace what
    // differs for the folder, so this call has to stay ahead of them.
    CHKitGetStatus(f->archive->filter, out);
    out->entriesListed = (uint32_t)f->section.entries.size();
    out->entriesLeftOut = 0;
    out->complete = f->section.finished ? 1 : 0;
    // Only what concerns this folder: a damaged archive, not the full list.
    ListingStatus s = *f->archive->format.status(f->archive->format.state);
    // Cleared on the local copy, before the message is built from it; the archive's own status
    // keeps its count.
    s.leftOut = 0;
    std::string message = ListingMessage(s);
    size_t n = std::min(message.size(), sizeof out->message - 1);
    memcpy(out->message, message.data(), n);
    out->message[n] = 0;
}

// Takes the filter out of the archive's `folderViews` before the state is freed, undoing the
// push_back in OpenFolderDocument.
void Destroy(void* state) {
    FolderDocument* f = (FolderDocument*)state;
    std::vector<uint32_t>& views = f->archive->folderViews;
    views.erase(std::remove(views.begin(), views.end(), f->filter), views.end());
    delete f;
}

void EmitChunk(void* context, const uint8_t* chunk, int16_t firstEntry, int16_t lastEntry) {
    FolderDocument* f = (FolderDocument*)context;
    CHKitAppendChunk(f->filter, 0, chunk, firstEntry, lastEntry, KIT_ROW_LISTABLE);
}

// The archive's extraction callbacks, with the folder's entry number turned
// into the archive's.
uint16_t __cdecl Extract(void* context, int16_t entry, void* file, CHKitProgressFn progress, void* record) {
    FolderDocument* f = (FolderDocument*)context;
    uint32_t archiveEntry;
    // ExtractArchiveEntry takes a signed entry number, so one above INT32_MAX is refused instead
    // of turning negative in the cast.
    if (!FolderSectionEntry(&f->section, entry, &archiveEntry) || archiveEntry > (uint32_t)INT32_MAX)
        return EXTRACT_FAILED;
    return ExtractArchiveEntry(f->archive, (int32_t)archiveEntry, file, progress, record);
}

// Gives every entry an empty storage name.
void __cdecl StorageName(void*, int16_t, char* out) {
    if (out) out[0] = 0;
}

// Copies a text into a buffer of `size` bytes, cut between characters of the
// process's code page when it does not fit, always terminated.
void CopyCut(char* out, size_t size, const char* text, size_t length) {
    const UINT acp = GetACP();
    size_t n = 0;
    while (n < length) {
        size_t step = 1;
        uint8_t b = (uint8_t)text[n];
        if (acp == CP_UTF8 && b >= 0xC0) {
            step = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            while (step > 1 && (n + step > length)) step--;
        } else if (acp != CP_UTF8 && IsDBCSLeadByteEx(acp, b) && n + 1 < length) {
            step = 2;
        }
        if (n + step > size - 1) break;
        n += step;
    }
    memcpy(out, text, n);
    out[n] = 0;
}

}  // namespace

extern "C" uint32_t __cdecl CHKitFolderCount(uint32_t filter) {
    ArchiveDocument* d = FindArchiveDocument(filter);
    return d && d->foldersIndexed ? (uint32_t)d->folders.folders.size() : 0;
}

// Returns -1 and leaves `out` untouched when there is no index or no such folder.
extern "C" int32_t __cdecl CHKitGetFolder(uint32_t filter, uint32_t folder, CHKitFolder* out) {
    ArchiveDocument* d = FindArchiveDocument(filter);
    if (!out || !d || !d->foldersIndexed || folder >= d->folders.folders.size()) return -1;
    const IndexedFolder& f = d->folders.folders[folder];
    memset(out, 0, sizeof *out);
    out->parent = f.parent;
    out->files = f.files;
    out->subfolders = f.subfolders;
    out->parts = FolderParts(f.files);
    out->allFiles = f.allFiles;
    CopyCut(out->name, sizeof out->name, d->folders.names.data() + f.nameAt, f.nameLength);
    return 0;
}

extern "C" int32_t __cdecl CHKitFolderPartNames(uint32_t filter, uint32_t folder, uint32_t part, char* first,
                                               char* last, uint32_t size) {
    ArchiveDocument* d = FindArchiveDocument(filter);
    uint32_t firstEntry, lastEntry;
    // The null and index checks must come before FolderIndexPartEntries, which uses `d` and fills
    // both entry numbers; a size of 0 is refused because CopyCut needs room for the terminator.
    if (!first || !last || size == 0 || !d || !d->foldersIndexed ||
        !FolderIndexPartEntries(&d->folders, (int32_t)folder, part, &firstEntry, &lastEntry))
        return -1;
    std::string a = FolderIndexEntryName(&d->folders, firstEntry), b = FolderIndexEntryName(&d->folders, lastEntry);
    CopyCut(first, size, a.data(), a.size());
    CopyCut(last, size, b.data(), b.size());
    return 0;
}

extern "C" int32_t __cdecl CHKitFindFolder(uint32_t filter, const char* path) {
    ArchiveDocument* d = FindArchiveDocument(filter);
    if (!d || !d->foldersIndexed || !path) return -1;
    return FolderIndexFind(&d->folders, path);
}

namespace {

// A document over a folder section that open lays out on the archive's index.
template <typename OpenSection>
uint32_t OpenFolderDocument(ArchiveDocument* d, OpenSection open) {
    FolderDocument* f = new FolderDocument;
    f->archive = d;
    f->filter = CHKitCreateDocument();
    f->marked = false;
    CHKitAddSection(f->filter, 0, KIT_SECTION_ARCHIVE);
    // The section and `f->filter` must exist by now, as EmitChunk appends to them.
    open(&f->section, f);
    ChunkProducer producer = {f, Produce, FillStatus, Destroy, 0};
    // From here the producer holds `f`, and Destroy is what deletes it.
    KitAttachProducer(f->filter, producer);
    CHKitSetExtractor(f->filter, Extract, StorageName, f);
    d->folderViews.push_back(f->filter);
    // What the index holds already is there at once.
    FolderSectionStep(&f->section, UINT32_MAX, ArchiveDone(d));
    MarkIfFinished(f);
    return f->filter;
}

}  // namespace

extern "C" uint32_t __cdecl CHKitOpenFolder(uint32_t filter, uint32_t folder, uint32_t part) {
    ArchiveDocument* d = FindArchiveDocument(filter);
    const bool allFiles = folder == KIT_FOLDER_ALL_FILES;
    // KIT_FOLDER_ALL_FILES is let past the range check, being a marker and not an index.
    if (!d || !d->foldersIndexed || (!allFiles && folder >= d->folders.folders.size())) return 0;
    return OpenFolderDocument(d, [&](FolderSection* section, FolderDocument* f) {
        FolderSectionOpen(section, &d->folders, allFiles ? FOLDER_ALL_FILES : (int32_t)folder, part, EmitChunk, f);
    });
}

extern "C" uint32_t __cdecl CHKitOpenSearch(uint32_t filter, const char* text) {
    ArchiveDocument* d = FindArchiveDocument(filter);
    if (!d || !d->foldersIndexed || !text || !text[0]) return 0;
    // An empty search text was refused above. The lambda may capture by reference because `open`
    // runs before OpenFolderDocument returns.
    return OpenFolderDocument(d, [&](FolderSection* section, FolderDocument* f) {
        FolderSectionOpenSearch(section, &d->folders, text, 0, EmitChunk, f);
    });
}

namespace {

// Names compared as the engine sorts its list by them.
int CompareNamesAsTheList(const char* a, const char* b) { return lstrcmpA(a, b); }

}  // namespace

extern "C" uint32_t __cdecl CHKitOpenListPart(uint32_t filter, uint32_t order, uint32_t part) {
    ArchiveDocument* d = FindArchiveDocument(filter);
    // Parts are slices of one sorted order, so the archive must be read to its end: later entries
    // would shift files from one part to another.
    if (!d || !d->foldersIndexed || !ArchiveDone(d)) return 0;
    // Both directions share the ascending order and therefore the same parts.
    order &= ~(uint32_t)SORT_DESCENDING;
    // The sorted order is kept on the archive document and rebuilt only when another order is
    // asked for or the number of entries differs.
    if (d->listOrderBy != order || d->listOrder.size() != FolderIndexEntries(&d->folders)) {
        d->listOrder = FilesInListOrder(&d->folders, order, CompareNamesAsTheList);
        d->listOrderBy = order;
    }
    // The part count is rounded up: if the capacity were 100, 250 files would make 3 parts, and
    // part 2 would hold files 200 to 249. An empty list has no parts, so even part 0 returns 0.
    if (part >= (d->listOrder.size() + LISTING_CAPACITY - 1) / LISTING_CAPACITY) return 0;
    const size_t first = (size_t)part * LISTING_CAPACITY;
    const size_t end = std::min(d->listOrder.size(), first + (size_t)LISTING_CAPACITY);
    std::vector<uint32_t> files(d->listOrder.begin() + (ptrdiff_t)first, d->listOrder.begin() + (ptrdiff_t)end);
    return OpenFolderDocument(d, [&](FolderSection* section, FolderDocument* f) {
        // `files` can be moved out because `open` is called exactly once.
        FolderSectionOpenChosen(section, &d->folders, std::move(files), EmitChunk, f);
    });
}

extern "C" uint32_t __cdecl CHKitFolderIndexSize(uint32_t filter, uint32_t* bytes) {
    ArchiveDocument* d = FindArchiveDocument(filter);
    bool indexed = d && d->foldersIndexed;
    size_t held = indexed ? FolderIndexBytes(&d->folders) : 0;
    // Sizes beyond 32 bits are reported as the largest 32-bit value; without an index both the
    // size and the result are 0.
    if (bytes) *bytes = held > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)held;
    return indexed ? FolderIndexEntries(&d->folders) : 0;
}
