#include "host/formats/library_listing.h"

#include <archive.h>
#include <archive_entry.h>
#include <string.h>

#include <algorithm>

#include "host/formats/cp437.h"

// --- What an entry shows.

// The storage method shown: the compression over the whole stream, else the
// archive format's own.
static uint16_t EntryCode(const LibraryReader* r) {
    switch (LibraryOuterFilter(r)) {
    case ARCHIVE_FILTER_NONE:
        break;
    case ARCHIVE_FILTER_GZIP:
        return ENTRY_CODE_DEFLATED;
    case ARCHIVE_FILTER_BZIP2:
        return ENTRY_CODE_BZIP2;
    case ARCHIVE_FILTER_XZ:
    case ARCHIVE_FILTER_LZMA:
    case ARCHIVE_FILTER_LZIP:
        return ENTRY_CODE_LZMA;
    default:
        return ENTRY_CODE_OTHER;
    }
    switch (LibraryFormat(r) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP: {
        // The ZIP reader names each entry's method in the format name.
        const char* name = LibraryFormatName(r);
        if (strstr(name, "(uncompressed)")) return ENTRY_CODE_STORED;
        if (strstr(name, "(deflation)")) return ENTRY_CODE_DEFLATED;
        if (strstr(name, "(deflation-64-bit)")) return ENTRY_CODE_DEFLATE64;
        if (strstr(name, "(bzip)")) return ENTRY_CODE_BZIP2;
        if (strstr(name, "(lzma)") || strstr(name, "(xz)")) return ENTRY_CODE_LZMA;
        return ENTRY_CODE_OTHER;
    }
    case ARCHIVE_FORMAT_7ZIP:
        return ENTRY_CODE_LZMA;
    case ARCHIVE_FORMAT_CAB:
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5:
    case ARCHIVE_FORMAT_LHA:
    case ARCHIVE_FORMAT_XAR:
        return ENTRY_CODE_OTHER;
    default:
        return ENTRY_CODE_STORED;
    }
}

// The tar family: tar, cpio and ar, plain headers one after another, each
// followed by its entry's data.
static bool TarFamily(const LibraryReader* r) {
    switch (LibraryFormat(r) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_TAR:
    case ARCHIVE_FORMAT_CPIO:
    case ARCHIVE_FORMAT_AR:
        return true;
    default:
        return false;
    }
}

// Formats whose headers hold names as bytes, with no character set.
static bool NamesAreBytes(const LibraryReader* r) { return TarFamily(r); }

// A wide name (UTF-16 on Windows, UTF-32 elsewhere) as UTF-8.
static bool WideToUtf8(const wchar_t* w, std::string* out) {
    if (!w) return false;
    out->clear();
    for (size_t i = 0; w[i]; i++) {
        uint32_t c = (uint32_t)w[i];
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c < 0xDC00 && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + ((uint32_t)w[i + 1] - 0xDC00);
            i++;
        }
        if (c < 0x80) {
            out->push_back((char)c);
        } else if (c < 0x800) {
            out->push_back((char)(0xC0 | (c >> 6)));
            out->push_back((char)(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out->push_back((char)(0xE0 | (c >> 12)));
            out->push_back((char)(0x80 | ((c >> 6) & 0x3F)));
            out->push_back((char)(0x80 | (c & 0x3F)));
        } else {
            out->push_back((char)(0xF0 | (c >> 18)));
            out->push_back((char)(0x80 | ((c >> 12) & 0x3F)));
            out->push_back((char)(0x80 | ((c >> 6) & 0x3F)));
            out->push_back((char)(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// A RAR name stored as bytes comes one byte to one character (the reader is
// told so): bytes that are UTF-8 are the name in UTF-8. Other names, and
// those flagged Unicode, stay as libarchive gives them.
static bool RarBytesName(const wchar_t* wide, std::string* out) {
    if (!wide) return false;
    std::string bytes;
    bool high = false;
    for (size_t i = 0; wide[i]; i++) {
        if ((uint32_t)wide[i] > 0xFF) return false;
        high = high || wide[i] >= 0x80;
        bytes.push_back((char)wide[i]);
    }
    if (!high || !IsValidUtf8(bytes.data(), bytes.size())) return false;
    *out = bytes;
    return true;
}

// One of an entry's names (its path, or what a link names) in the three forms
// libarchive gives it. Each form is asked for only when needed: libarchive
// converts a name to a form on demand, and a name of thousands of bytes costs
// that conversion for every entry.
struct EntryNameForms {
    const wchar_t* (*wide)(struct archive_entry*);
    const char* (*utf8)(struct archive_entry*);
    const char* (*bytes)(struct archive_entry*);
};

static const EntryNameForms kPathForms = {archive_entry_pathname_w, archive_entry_pathname_utf8,
                                          archive_entry_pathname};
static const EntryNameForms kHardlinkForms = {archive_entry_hardlink_w, archive_entry_hardlink_utf8,
                                              archive_entry_hardlink};
static const EntryNameForms kSymlinkForms = {archive_entry_symlink_w, archive_entry_symlink_utf8,
                                             archive_entry_symlink};

static bool IsRarV4(const LibraryReader* r) {
    return (LibraryFormat(r) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAR && LibraryFormat(r) != ARCHIVE_FORMAT_RAR_V5;
}

// A name as UTF-8. Names stored as bytes come as libarchive read them when
// they are UTF-8, as the tools of today write them (libarchive would take them
// for the code page of the process); other names come in libarchive's wide
// form, which holds any character whatever the process's locale; a name it
// cannot give reads as Latin-1.
static void NameOf(const LibraryReader* r, struct archive_entry* ae, const EntryNameForms& forms, std::string* out,
                   TextKind* kind) {
    *kind = TEXT_UTF8;
    if (IsRarV4(r) && RarBytesName(forms.wide(ae), out)) return;
    const char* bytes = forms.bytes(ae);
    if (bytes && NamesAreBytes(r)) {
        size_t length = strlen(bytes);
        if (IsValidUtf8(bytes, length)) {
            out->assign(bytes, length);
            return;
        }
    }
    if (WideToUtf8(forms.wide(ae), out) && !out->empty()) return;
    const char* utf8 = forms.utf8(ae);
    if (utf8 && *utf8) {
        *out = utf8;
        return;
    }
    *out = bytes ? bytes : "";
    *kind = IsValidUtf8(out->data(), out->size()) ? TEXT_UTF8 : TEXT_LATIN1;
}

// When an entry's data last changed, as exactly as the archive says.
static EntryTime DataTime(struct archive_entry* ae) {
    if (!archive_entry_mtime_is_set(ae)) return EntryTimeNone();
    long nanoseconds = archive_entry_mtime_nsec(ae);
    return EntryTimeUnix((int64_t)archive_entry_mtime(ae), nanoseconds > 0 ? (uint32_t)nanoseconds : 0);
}

static void Describe(const LibraryReader* r, struct archive_entry* ae, const ListingEnvironment& env,
                     ArchiveEntry* e) {
    ResetEntry(e);
    NameOf(r, ae, kPathForms, &e->path, &e->pathKind);
    e->time = DataTime(ae);
    if (archive_entry_mtime_is_set(ae)) {
        DosDateTime d = DosFromUnixTime((int64_t)archive_entry_mtime(ae), env.local);
        e->dosDate = d.date;
        e->dosTime = d.time;
    }
    int64_t size = archive_entry_size_is_set(ae) ? (int64_t)archive_entry_size(ae) : 0;
    e->size = size > 0 ? (uint64_t)size : 0;
    e->code = EntryCode(r);
    e->encrypted = archive_entry_is_encrypted(ae) != 0;
    switch (archive_entry_filetype(ae)) {
    case 0:  // no type at all (ar members): plain data
    case AE_IFREG:
        e->kind = ENTRY_FILE;
        break;
    case AE_IFDIR:
        e->kind = ENTRY_DIRECTORY;
        break;
    case AE_IFLNK:
        e->kind = ENTRY_LINK;
        break;
    default:
        e->kind = ENTRY_SPECIAL;
        break;
    }
    // Some formats leave a directory's type out and end its name with '/'.
    if (e->kind == ENTRY_FILE && !e->path.empty() && e->path.back() == '/' && e->size == 0) e->kind = ENTRY_DIRECTORY;
    if (e->kind == ENTRY_DIRECTORY) e->code = ENTRY_CODE_FOLDER;
    if (e->kind == ENTRY_SPECIAL) {
        e->code = ENTRY_CODE_OTHER;
        e->size = 0;
    }
}

// A link the kit cannot stand for shows as a link: flagged, no size.
static void ShowAsLink(ArchiveEntry* e) {
    e->kind = ENTRY_LINK;
    e->size = 0;
    e->code = ENTRY_CODE_OTHER;
}

static LibraryRecord RecordOf(const LinkedFile& f) { return LibraryRecord{f.dataHeader, f.size, f.time}; }

static LinkedFile LinkedOf(const LibraryRecord& r, uint16_t code) {
    return LinkedFile{r.dataHeader, r.size, code, r.time};
}

static void ShowAsFile(ArchiveEntry* e, const LinkedFile& f) {
    e->kind = ENTRY_FILE;
    e->size = f.size;
    e->code = f.code;
}

// --- Listing.

void LibraryListingOpen(LibraryListing* l, const ByteSource& source, LibraryShape shape,
                        const std::string& singleName, int32_t capacity, ChunkEmitFn emit, void* emitContext) {
    l->shape = shape;
    l->singleName = singleName;
    l->inData = false;
    l->entryFailed = false;
    l->dataPassed = 0;
    ResetEntry(&l->single);
    l->singleTime = EntryTimeNone();
    l->records.clear();
    LinkTableInit(&l->links);
    l->deferred.clear();
    l->drained = 0;
    l->draining = false;
    l->tarInGzip = false;
    l->headerAt.clear();
    l->source = source;
    l->runsAllowed = true;
    l->runs = nullptr;
    l->resuming = false;
    l->resumeInData = false;
    l->resumeDataToo = false;
    l->resumeAt = -1;
    l->listedThroughRuns = false;
    ListingInit(&l->writer, capacity, emit, emitContext);
    ResetListingStatus(&l->status, source.size);
    bool open = LibraryReaderOpen(&l->reader, source, shape);
    l->seekingSkips = open && LibrarySkipsBySeeking(&l->reader);
    if (!open) l->status.damaged = true;
}

// The pass over runs of blocks, ended: its reader first, then the runs it reads.
static void EndRuns(LibraryListing* l) {
    if (!l->runs) return;
    LibraryReaderClose(&l->reader);
    GzipRunsEnd(l->runs);
    delete l->runs;
    l->runs = nullptr;
}

void LibraryListingClose(LibraryListing* l) {
    EndRuns(l);
    LibraryReaderClose(&l->reader);
    l->records.clear();
    l->records.shrink_to_fit();
    LinkTableInit(&l->links);
    l->deferred.clear();
    l->headerAt.clear();
    l->headerAt.shrink_to_fit();
}

static void Add(LibraryListing* l, const ArchiveEntry& e, const LibraryRecord& record, const ListingEnvironment& env,
                uint32_t* passedOver) {
    ListingPlacement place = ListingPlace(&l->writer, &l->status, e.kind, passedOver);
    if (place != PLACE_ADD) return;
    if (ListingAddEntry(&l->writer, &l->status, e, env.codec)) l->records.push_back(record);
}

// Takes in the entry libarchive has just read. A symbolic link whose target is
// not known yet waits for the end of the archive.
static void TakeEntry(LibraryListing* l, struct archive_entry* ae, const ListingEnvironment& env,
                      uint32_t* passedOver) {
    ArchiveEntry e;
    Describe(&l->reader, ae, env, &e);
    LibraryRecord record = {l->reader.header, e.size, DataTime(ae)};
    std::string path;
    bool named = NormalizeArchivePath(e.path, &path) && !path.empty();

    std::string hard;
    TextKind hardKind;
    NameOf(&l->reader, ae, kHardlinkForms, &hard, &hardKind);
    if (!hard.empty() && e.kind != ENTRY_DIRECTORY) {
        e.text = "link to " + hard;
        e.textKind = hardKind;
        // A hard link without data of its own stands for its target's.
        if (e.size == 0) {
            std::string target;
            bool inside = NormalizeArchivePath(hard, &target) && !target.empty();
            const LinkedFile* found = inside ? LinkTableFile(l->links, target) : nullptr;
            if (!found) {
                ShowAsLink(&e);
                // Its target may come further on: it waits for the end, with
                // every other entry that cannot be saved when it is met.
                if (named) {
                    l->deferred.push_back(DeferredLink{e, DEFER_HARDLINK, path, inside ? target : std::string()});
                    return;
                }
                record.dataHeader = -1;
            } else {
                ShowAsFile(&e, *found);
                record = RecordOf(*found);
            }
        } else {
            // cpio writes the data of a file of several links with the last
            // of them: the earlier ones stand for it.
            e.kind = ENTRY_FILE;
            std::string target;
            if (NormalizeArchivePath(hard, &target)) {
                LinkedFile* found = LinkTableFile(&l->links, target);
                if (found && found->size == 0) *found = LinkedOf(record, e.code);
            }
        }
        if (named && e.kind == ENTRY_FILE) LinkTableSetFile(&l->links, path, LinkedOf(record, e.code));
        Add(l, e, record, env, passedOver);
        return;
    }

    if (e.kind == ENTRY_LINK) {
        std::string target;
        TextKind targetKind;
        NameOf(&l->reader, ae, kSymlinkForms, &target, &targetKind);
        e.text = "-> " + target;
        e.textKind = targetKind;
        ShowAsLink(&e);
        if (named) LinkTableSetSymlink(&l->links, path, target);
        LinkedFile f;
        if (named && ResolveSymlink(l->links, path, target, &f) == LINK_RESOLVED) {
            ShowAsFile(&e, f);
            Add(l, e, RecordOf(f), env, passedOver);
            return;
        }
        if (named) {
            l->deferred.push_back(DeferredLink{e, DEFER_SYMLINK, path, target});
            return;
        }
        record.dataHeader = -1;
        Add(l, e, record, env, passedOver);
        return;
    }

    if (e.kind == ENTRY_FILE && named) LinkTableSetFile(&l->links, path, LinkedOf(record, e.code));
    if (e.kind == ENTRY_SPECIAL) {
        l->deferred.push_back(DeferredLink{e, DEFER_FLAGGED, path, std::string()});
        return;
    }
    bool cpio = (LibraryFormat(&l->reader) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_CPIO;
    if (cpio && named && e.kind == ENTRY_FILE && e.size == 0 && archive_entry_nlink(ae) > 1) {
        l->deferred.push_back(DeferredLink{e, DEFER_LINKED, path, std::string()});
        return;
    }
    if (e.kind != ENTRY_FILE) record.dataHeader = -1;
    Add(l, e, record, env, passedOver);
}

// What a deferred entry stands for, now that every entry is known; false
// when it stays flagged.
static bool ResolveDeferred(const LinkTable& links, const DeferredLink& d, LinkedFile* f) {
    if (d.kind == DEFER_SYMLINK) return ResolveSymlink(links, d.path, d.target, f) == LINK_RESOLVED;
    if (d.kind == DEFER_HARDLINK) {
        const LinkedFile* found = d.target.empty() ? nullptr : LinkTableFile(links, d.target);
        if (!found) return false;
        *f = *found;
        return true;
    }
    if (d.kind != DEFER_LINKED) return false;
    const LinkedFile* found = LinkTableFile(links, d.path);
    if (!found) return false;
    *f = *found;
    return true;
}

// Lists the entries that waited for the end: those that resolve first, then
// those that stay flagged.
static void DrainDeferred(LibraryListing* l, uint32_t maxChunks, uint32_t emittedBefore, const ListingEnvironment& env) {
    if (l->drained == 0) {
        // Hard links to entries further on (or to other such links) stand
        // for their files now, for the symbolic links that go through them too.
        for (bool more = true; more;) {
            more = false;
            for (const DeferredLink& d : l->deferred) {
                LinkedFile found;
                if (d.kind != DEFER_HARDLINK || LinkTableFile(l->links, d.path) || !ResolveDeferred(l->links, d, &found))
                    continue;
                LinkTableSetFile(&l->links, d.path, found);
                more = true;
            }
        }
        LinkedFile f;
        std::stable_partition(l->deferred.begin(), l->deferred.end(),
                              [&](const DeferredLink& d) { return ResolveDeferred(l->links, d, &f); });
    }
    while (l->drained < l->deferred.size() && l->writer.emitted - emittedBefore < maxChunks) {
        DeferredLink& d = l->deferred[l->drained++];
        LinkedFile f;
        LibraryRecord record = {-1, 0, EntryTimeNone()};
        if (ResolveDeferred(l->links, d, &f)) {
            ShowAsFile(&d.entry, f);
            record = RecordOf(f);
        }
        uint32_t passedOver = 0;
        Add(l, d.entry, record, env, &passedOver);
    }
    if (l->drained >= l->deferred.size()) {
        ListingComplete(&l->writer, &l->status);
        l->listedThroughRuns = l->runs != nullptr;
        EndRuns(l);
        LibraryReaderClose(&l->reader);
    }
}

static bool RunsGaveUp(const LibraryListing* l) { return l->runs && l->runs->gaveUp; }

// Passes over the current entry's data within the step's budget; false when
// the budget ran out first.
static bool PassData(LibraryListing* l, uint64_t* budget) {
    struct archive* a = l->reader.a;
    if (l->seekingSkips) {
        if (archive_read_data_skip(a) == ARCHIVE_FATAL) {
            l->status.damaged = true;
            l->reader.failed = true;
        }
        l->inData = false;
        return true;
    }
    for (;;) {
        const void* block;
        size_t size;
        la_int64_t offset;
        int result = archive_read_data_block(a, &block, &size, &offset);
        if (result == ARCHIVE_EOF) break;
        // Where the runs gave up, the pass begins anew: nothing is judged.
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN && RunsGaveUp(l)) return true;
        if (result == ARCHIVE_FATAL) {
            l->status.damaged = true;
            l->reader.failed = true;
            l->entryFailed = true;
            break;
        }
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
            // This entry's data cannot be read (an unsupported method); the
            // entries after it can.
            l->entryFailed = true;
            break;
        }
        l->dataPassed += size;
        *budget = size < *budget ? *budget - size : 0;
        if (*budget == 0) return false;
    }
    l->inData = false;
    return true;
}

static void EndEntryData(LibraryListing* l, const ListingEnvironment& env) {
    if (l->entryFailed && !l->reader.failed) l->status.unreadable++;
    if (l->shape == LIBRARY_SINGLE) {
        l->single.size = l->dataPassed;
        uint32_t passedOver = 0;
        Add(l, l->single, LibraryRecord{0, l->dataPassed, l->singleTime}, env, &passedOver);
    }
    l->entryFailed = false;
    l->dataPassed = 0;
}

// Where the header just read begins in a tar in one gzip stream.
static void NoteHeader(LibraryListing* l) {
    const LibraryReader* r = &l->reader;
    if (r->header == 0)
        l->tarInGzip = LibraryOuterFilter(r) == ARCHIVE_FILTER_GZIP && archive_filter_count(r->a) == 2 &&
                       (LibraryFormat(r) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR;
    if (!l->tarInGzip) return;
    la_int64_t at = archive_read_header_position(r->a);
    if (at < 0 || (int64_t)l->headerAt.size() != r->header) {
        l->tarInGzip = false;
        l->headerAt.clear();
        return;
    }
    l->headerAt.push_back((uint64_t)at);
}

// The pass begins anew with libarchive's own reader where the runs gave up
// (or could not begin): the headers listed are read again up to the last,
// and its data too when it was passed over.
static void BeginAnew(LibraryListing* l) {
    int64_t last = l->reader.header;
    bool dataToo = !l->inData;
    EndRuns(l);
    LibraryReaderClose(&l->reader);
    l->runsAllowed = false;
    l->inData = false;
    if (!LibraryReaderOpen(&l->reader, l->source, l->shape)) {
        l->status.damaged = true;
        l->draining = true;
        return;
    }
    l->resuming = last >= 0;
    l->resumeInData = false;
    l->resumeAt = last;
    l->resumeDataToo = dataToo;
}

// Passes over the data of a header read again, as the listing did, within
// the step's budget; false when the budget ran out first.
static bool PassAgain(LibraryListing* l, uint64_t* budget) {
    for (;;) {
        const void* block;
        size_t size;
        la_int64_t offset;
        int result = archive_read_data_block(l->reader.a, &block, &size, &offset);
        if (result == ARCHIVE_FATAL) l->reader.failed = true;
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) return true;
        *budget = size < *budget ? *budget - size : 0;
        if (*budget == 0) return false;
    }
}

// Reads again the headers listed before the pass began anew; false when the
// step's budget ran out first.
static bool Resume(LibraryListing* l, uint64_t* budget) {
    while (l->resuming) {
        if (l->resumeInData) {
            if (!PassAgain(l, budget)) return false;
            l->resumeInData = false;
            if (l->reader.header == l->resumeAt) l->resuming = false;
            continue;
        }
        if (l->reader.header == l->resumeAt) {
            // The last header listed: its data is read now, unless it was
            // passed over already.
            if (l->resumeDataToo) {
                l->resumeInData = true;
                continue;
            }
            l->resuming = false;
            l->inData = true;
            break;
        }
        struct archive_entry* ae;
        if (LibraryReaderNext(&l->reader, &ae) != LIBRARY_ENTRY) {
            // The same bytes read before cannot end sooner; were they to, the
            // archive reads as damaged.
            l->status.damaged = true;
            l->resuming = false;
            l->draining = true;
            break;
        }
        if (l->reader.header < l->resumeAt) l->resumeInData = true;
    }
    return true;
}

// After the first header of a tar in one gzip stream, libarchive's reader
// gives way to a tar-only pass over runs of blocks, from the start; header 0
// is read again there, where it must be the same.
static void ReadThroughRuns(LibraryListing* l) {
    uint64_t first = l->headerAt.empty() ? 0 : l->headerAt[0];
    LibraryReaderClose(&l->reader);
    l->runs = new GzipRuns;
    struct archive_entry* ae = nullptr;
    bool same = GzipRunsOpen(l->runs, l->source) &&
                LibraryReaderOpenTarThrough(&l->reader, GzipRunsSource(l->runs), ARCHIVE_FILTER_GZIP) &&
                LibraryReaderNext(&l->reader, &ae) == LIBRARY_ENTRY &&
                archive_read_header_position(l->reader.a) == (la_int64_t)first;
    if (same) return;
    l->reader.header = 0;
    l->inData = true;
    BeginAnew(l);
}

uint32_t LibraryListingStep(LibraryListing* l, uint32_t maxChunks, const ListingEnvironment& env) {
    uint32_t emittedBefore = l->writer.emitted;
    uint32_t passedOver = 0;
    uint64_t budget = LIBRARY_STEP_BUDGET;
    while (!l->status.finished && ListingStepGoesOn(&l->writer, emittedBefore, maxChunks, passedOver)) {
        if (l->draining) {
            DrainDeferred(l, maxChunks, emittedBefore, env);
            break;
        }
        if (l->resuming) {
            if (!Resume(l, &budget)) break;
            continue;
        }
        if (l->inData) {
            if (!PassData(l, &budget)) break;
            if (l->inData) {  // the runs gave up inside the data
                BeginAnew(l);
                continue;
            }
            EndEntryData(l, env);
            continue;
        }
        struct archive_entry* ae = nullptr;
        LibraryNext next = LibraryReaderNext(&l->reader, &ae);
        if (next != LIBRARY_ENTRY && RunsGaveUp(l)) {
            BeginAnew(l);
            continue;
        }
        uint64_t read = l->runs ? GzipRunsFileRead(l->runs) : l->reader.position;
        uint64_t position = read < l->status.bytesTotal ? read : l->status.bytesTotal;
        if (position > l->status.bytesDone) l->status.bytesDone = position;
        if (next != LIBRARY_ENTRY) {
            if (next == LIBRARY_DAMAGED) l->status.damaged = true;
            if (l->reader.encrypted) l->status.encrypted = true;
            l->draining = true;
            continue;
        }
        if (l->shape == LIBRARY_SINGLE) {
            // Its size is known once the data has been read through.
            Describe(&l->reader, ae, env, &l->single);
            l->singleTime = DataTime(ae);
            l->single.path = l->singleName;
            l->single.pathKind = IsValidUtf8(l->singleName.data(), l->singleName.size()) ? TEXT_UTF8 : TEXT_LATIN1;
            l->single.kind = ENTRY_FILE;
            l->seekingSkips = false;
        } else {
            NoteHeader(l);
            TakeEntry(l, ae, env, &passedOver);
        }
        l->inData = true;
        // Encrypted data cannot be read through; libarchive passes over it.
        if (archive_entry_is_data_encrypted(ae) && !l->seekingSkips) {
            if (archive_read_data_skip(l->reader.a) == ARCHIVE_FATAL) {
                l->status.damaged = true;
                l->reader.failed = true;
            }
            l->inData = false;
        }
        if (l->reader.header == 0 && l->tarInGzip && l->runsAllowed && l->inData) ReadThroughRuns(l);
    }
    return l->writer.emitted - emittedBefore;
}

bool LibraryListedRecord(const LibraryListing* l, int32_t entry, LibraryRecord* record) {
    if (entry < 0 || (size_t)entry >= l->records.size()) return false;
    *record = l->records[(size_t)entry];
    return true;
}

std::string SingleEntryName(const std::string& fileName) {
    size_t slash = fileName.find_last_of("/\\");
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    static const char* const suffixes[] = {".gz", ".xz", ".bz2", ".zst", ".lz4", ".lzma", ".lz", ".z", ".Z"};
    for (const char* s : suffixes) {
        size_t n = strlen(s);
        if (name.size() > n && name.compare(name.size() - n, n, s) == 0) return name.substr(0, name.size() - n);
    }
    return name.empty() ? std::string("data") : name;
}

// --- Extraction.

void LibraryExtractorInit(LibraryExtractor* x) {
    x->cursor = nullptr;
    x->throughRuns = false;
    x->runs = nullptr;
    x->open = false;
    x->dataRead = false;
    x->dataEncrypted = false;
    x->passes = 0;
    x->reader.a = nullptr;
}

void LibraryExtractorClose(LibraryExtractor* x) {
    if (x->open) LibraryReaderClose(&x->reader);
    x->open = false;
    if (x->runs) {
        GzipRunsEnd(x->runs);
        delete x->runs;
        x->runs = nullptr;
    }
}

// A pass from the start: through runs of blocks where the listing ended so,
// else with libarchive's own reader.
static bool OpenFromStart(LibraryExtractor* x, const ByteSource& source, LibraryShape shape) {
    if (x->throughRuns) {
        x->runs = new GzipRuns;
        if (GzipRunsOpen(x->runs, source))
            return LibraryReaderOpenTarThrough(&x->reader, GzipRunsSource(x->runs), ARCHIVE_FILTER_GZIP);
        GzipRunsEnd(x->runs);
        delete x->runs;
        x->runs = nullptr;
    }
    return LibraryReaderOpen(&x->reader, source, shape);
}

enum : uint32_t { ZERO_BLOCK = 65536 };

// Passes over the data of the reader's current entry as the listing did: in a
// compressed stream it reads the data through. The entries met must be the
// ones the listing numbered, and libarchive's skip can meet others: passing
// over a streamed ZIP entry whose size follows its data, it stops at the
// first bytes that look like that size record, where reading checks them.
static void PassOverData(LibraryExtractor* x) {
    if (x->reader.header < 0 || x->dataRead || x->dataEncrypted || LibrarySkipsBySeeking(&x->reader)) return;
    x->dataRead = true;
    for (;;) {
        const void* block;
        size_t size;
        la_int64_t offset;
        int result = archive_read_data_block(x->reader.a, &block, &size, &offset);
        if (result == ARCHIVE_FATAL) x->reader.failed = true;
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) return;
    }
}

uint16_t LibraryWriteFails(const ExtractSink& sink) {
    return ExtractFails(sink, EXTRACT_FAILED, "the file could not be written");
}

// Writes n bytes of data, or passes over n bytes of a hole (written as zeros
// when the sink cannot leave them out) when data is null, reporting progress.
static uint16_t Put(const ExtractSink& sink, ProgressMeter* meter, uint64_t* written, const void* data, uint64_t n) {
    static const uint8_t zeros[ZERO_BLOCK] = {0};
    if (!data && n > 0 && sink.skip) {
        if (!sink.skip(sink.context, n)) return LibraryWriteFails(sink);
        *written += n;
        return MeterUpdate(meter, *written) ? EXTRACT_FAILED : EXTRACT_OK;
    }
    const uint8_t* p = (const uint8_t*)data;
    while (n > 0) {
        uint32_t part = n < ZERO_BLOCK ? (uint32_t)n : ZERO_BLOCK;
        if (!sink.write(sink.context, p ? p : zeros, part))
            return LibraryWriteFails(sink);
        if (p) p += part;
        n -= part;
        *written += part;
        if (MeterUpdate(meter, *written)) return EXTRACT_FAILED;
    }
    return EXTRACT_OK;
}

// Formats whose entries carry no checksum and are followed only by padding:
// an error met after an entry's last byte concerns what follows it.
static bool PaddingFollowsData(const LibraryReader* r) { return TarFamily(r); }

// The archive library's own words for what went wrong.
static uint16_t LibraryFails(const ExtractSink& sink, LibraryReader* r, uint16_t result, const char* otherwise) {
    const char* said = r->a ? archive_error_string(r->a) : nullptr;
    return ExtractFails(sink, result, said && *said ? said : otherwise);
}

bool LibraryExtractReadsOn(const LibraryExtractor* x, const LibraryRecord& record) {
    const int64_t target = record.dataHeader;
    return x->open && !x->reader.failed && (x->reader.header < target || (x->reader.header == target && !x->dataRead));
}

bool LibraryListingSeekable(const LibraryListing* l) {
    return l->tarInGzip && !l->headerAt.empty() && l->status.finished && !l->status.damaged &&
           !l->status.encrypted && l->status.unreadable == 0;
}

// Where header number h begins in the decompressed data; *at is left as it
// is when the listing noted no such header.
static bool HeaderOffset(const LibraryListing* l, int64_t h, uint64_t* at) {
    if (h < 0 || (uint64_t)h >= l->headerAt.size()) return false;
    *at = l->headerAt[(size_t)h];
    return true;
}

bool LibraryJumpPays(const LibraryListing* l, GzipIndex* index, const LibraryExtractor* x, const LibraryRecord& record) {
    uint64_t to;
    if (!x->cursor || !HeaderOffset(l, record.dataHeader, &to)) return false;
    // Else a pass from the start: one begun at the header costs no more, and
    // records points on its way for the next.
    if (!LibraryExtractReadsOn(x, record)) return to > LIBRARY_JUMP_MARGIN;
    // Reading on reads every header on the way, so it decompresses (nearly)
    // everything up to the entry's.
    uint64_t at = 0;
    HeaderOffset(l, x->reader.header, &at);
    return GzipIndexStartFor(index, to) > at + LIBRARY_JUMP_MARGIN;
}

bool LibraryExtractorJump(LibraryExtractor* x, const LibraryListing* l, const LibraryRecord& record) {
    LibraryExtractorClose(x);
    uint64_t at;
    if (!x->cursor || !HeaderOffset(l, record.dataHeader, &at)) return false;
    if (!LibraryReaderOpenTarAt(&x->reader, GzipCursorSource(x->cursor), at, record.dataHeader)) {
        LibraryReaderClose(&x->reader);
        return false;
    }
    x->open = true;
    x->dataRead = false;
    x->dataEncrypted = false;
    return true;
}

uint16_t LibraryExtract(LibraryExtractor* x, const ByteSource& source, LibraryShape shape, const LibraryRecord& record,
                        const ExtractSink& sink, const ExtractProgress& progress) {
    if (record.dataHeader < 0) return EXTRACT_FAILED;
    const int64_t target = record.dataHeader;
    // Read on from where the last extraction stopped when the entry lies
    // ahead; an entry behind it costs a new pass.
    if (!LibraryExtractReadsOn(x, record)) {
        LibraryExtractorClose(x);
        if (!OpenFromStart(x, source, shape)) {
            uint16_t result = LibraryFails(sink, &x->reader, EXTRACT_DAMAGED, "the archive cannot be read");
            LibraryReaderClose(&x->reader);
            return result;
        }
        x->open = true;
        x->dataRead = false;
        x->passes++;
    }
    ProgressMeter meter;
    MeterInit(&meter, progress, record.size);
    if (MeterUpdate(&meter, 0)) return EXTRACT_FAILED;
    while (x->reader.header < target) {
        PassOverData(x);
        struct archive_entry* ae;
        if (LibraryReaderNext(&x->reader, &ae) != LIBRARY_ENTRY)
            return LibraryFails(sink, &x->reader, EXTRACT_DAMAGED, "the archive ends before the entry");
        x->dataRead = false;
        x->dataEncrypted = archive_entry_is_data_encrypted(ae) != 0;
    }
    x->dataRead = true;
    uint64_t written = 0;
    for (;;) {
        const void* block;
        size_t size;
        la_int64_t offset;
        int result = archive_read_data_block(x->reader.a, &block, &size, &offset);
        if (result == ARCHIVE_EOF) break;
        if (result == ARCHIVE_FATAL) x->reader.failed = true;
        // Every byte of the entry came out before the archive failed, and
        // only padding follows it in this format (the padding is cut): the
        // entry is whole.
        if (result == ARCHIVE_FATAL && written >= record.size && record.size > 0 && PaddingFollowsData(&x->reader))
            break;
        // A plain tar, cpio or ar file that ends inside the entry's data: what
        // it holds is good, as far as it goes.
        if (result == ARCHIVE_FATAL && PaddingFollowsData(&x->reader) &&
            LibraryOuterFilter(&x->reader) == ARCHIVE_FILTER_NONE && x->reader.position >= x->reader.source.size)
            return ExtractFails(sink, EXTRACT_CUT_SHORT, "the archive ends inside the entry's data");
        // A warning about data is a checksum that does not match, or data
        // that cannot be decoded: the entry is not whole.
        if (result != ARCHIVE_OK) return LibraryFails(sink, &x->reader, EXTRACT_DAMAGED, "the entry's data is damaged");
        // A sparse entry's holes come as gaps between the blocks.
        if (offset < 0 || (uint64_t)offset < written)
            return ExtractFails(sink, EXTRACT_DAMAGED, "the entry's data blocks overlap");
        uint16_t put = Put(sink, &meter, &written, nullptr, (uint64_t)offset - written);
        if (put == EXTRACT_OK) put = Put(sink, &meter, &written, block, size);
        if (put != EXTRACT_OK) return put;
    }
    // A hole at the end of a sparse entry.
    if (written < record.size) {
        uint16_t put = Put(sink, &meter, &written, nullptr, record.size - written);
        if (put != EXTRACT_OK) return put;
    }
    if (MeterUpdate(&meter, meter.total)) return EXTRACT_FAILED;
    if (sink.setTime && record.time.kind != ENTRY_TIME_NONE) sink.setTime(sink.context, record.time);
    return EXTRACT_OK;
}
