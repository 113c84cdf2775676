// Opening a file with the filter that reads its kind, identified by content,
// and the Win32 side that the filters share.
#include <windows.h>
#include <winioctl.h>
#include <string.h>
#include <archive.h>

#include <map>
#include <vector>

#include "host/chunks/archive_filters.h"
#include "host/chunks/ole_filter.h"
#include "host/chunks/producers.h"
#include "host/chunks/qtvch.h"
#include "host/chunks/section_store.h"
#include "host/formats/library_reader.h"
#include "host/formats/literal_path.h"
#include "host/ole/storage_names.h"

// --- The archive file.

// Each read places the file pointer at its offset and reads from there, the
// two under one lock for every archive file of the process, so that reads
// from more than one thread (the ZIP filter decompresses ahead on a thread of
// its own) never see each other's position. A read that names its offset in
// an OVERLAPPED instead costs a round trip to the Wine server per read (to
// note a completion for a port the handle might have), more than the read of
// a small entry itself; the pointer and the read stay within the process.
static SRWLOCK g_fileReads = SRWLOCK_INIT;

static uint32_t ReadArchiveFile(void* context, uint64_t offset, void* dest, uint32_t n) {
    ArchiveFile* f = (ArchiveFile*)context;
    if (offset >= f->size) return 0;
    if (n > f->size - offset) n = (uint32_t)(f->size - offset);
    LARGE_INTEGER at;
    at.QuadPart = (LONGLONG)offset;
    DWORD got = 0;
    AcquireSRWLockExclusive(&g_fileReads);
    bool read = SetFilePointerEx(f->handle, at, nullptr, FILE_BEGIN) && ReadFile(f->handle, dest, n, &got, nullptr);
    ReleaseSRWLockExclusive(&g_fileReads);
    return read ? got : 0;
}

ByteSource ArchiveFileSource(ArchiveFile* file) {
    ByteSource s;
    s.context = file;
    s.readAt = ReadArchiveFile;
    s.size = file->size;
    return s;
}

void CloseArchiveFile(ArchiveFile* file) {
    if (file->handle != INVALID_HANDLE_VALUE) CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
}

// --- Texts and times.

// One character in the process's ANSI code page. ASCII is the same in every
// one; a UTF-8 code page holds every character; the others hold only characters
// of the basic plane, and only those they can write exactly: no best-fit
// look-alike, which could turn into a separator or a dot.
static size_t EncodeAnsiChar(void*, uint32_t c, char out[MAX_CHAR_BYTES]) {
    static const UINT acp = GetACP();
    if (acp == CP_UTF8) return EncodeUtf8Char(nullptr, c, out);
    if (c > 0xFFFF) return 0;
    wchar_t w = (wchar_t)c;
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &w, 1, out, (int)MAX_CHAR_BYTES, nullptr, &usedDefault);
    return n <= 0 || usedDefault ? 0 : (size_t)n;
}

// The code page's own default character when it is a single byte, else '?'.
static char AnsiReplacement() {
    CPINFO info;
    if (GetCPInfo(CP_ACP, &info) && info.DefaultChar[0] && !info.DefaultChar[1] && info.MaxCharSize >= 1)
        return (char)info.DefaultChar[0];
    return '?';
}

const TextCodec& AnsiCodec() {
    static const TextCodec codec = {nullptr, EncodeAnsiChar, AnsiReplacement()};
    return codec;
}

static bool UnixToLocal(void*, int64_t seconds, CivilTime* out) {
    // FILETIME counts 100 ns steps from 1601-01-01.
    const int64_t epochDelta = 11644473600LL;
    if (seconds < -epochDelta || seconds > ((int64_t)1 << 40)) return false;
    ULARGE_INTEGER ticks;
    ticks.QuadPart = (ULONGLONG)(seconds + epochDelta) * 10000000ULL;
    FILETIME ft;
    ft.dwLowDateTime = ticks.LowPart;
    ft.dwHighDateTime = ticks.HighPart;
    SYSTEMTIME utc, local;
    if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return false;
    out->year = local.wYear;
    out->month = local.wMonth;
    out->day = local.wDay;
    out->hour = local.wHour;
    out->minute = local.wMinute;
    out->second = local.wSecond;
    return true;
}

// --- The document: chunks, status, extraction output and progress.

void* DocumentContext(uint32_t filter) { return (void*)(uintptr_t)filter; }

static std::map<uint32_t, ArchiveDocument*>& ArchiveDocuments() {
    static std::map<uint32_t, ArchiveDocument*> documents;
    return documents;
}

ArchiveDocument* FindArchiveDocument(uint32_t filter) {
    auto it = ArchiveDocuments().find(filter);
    return it == ArchiveDocuments().end() ? nullptr : it->second;
}

void EmitChunkToDocument(void* context, const uint8_t* chunk, int16_t firstEntry, int16_t lastEntry) {
    CHKitAppendChunk((uint32_t)(uintptr_t)context, 0, chunk, firstEntry, lastEntry, KIT_ROW_LISTABLE);
}

ArchiveDocument* CreateArchiveDocument(const ArchiveFile& file) {
    ArchiveDocument* d = new ArchiveDocument;
    d->file = file;
    d->source = ArchiveFileSource(&d->file);
    d->filter = CHKitCreateDocument();
    CHKitAddSection(d->filter, 0, KIT_SECTION_ARCHIVE);
    d->env = ListingEnvironmentOf(EncodeAnsiChar, UnixToLocal);
    d->env.codec = AnsiCodec();
    d->format = ArchiveFormat{nullptr, KIT_KIND_NONE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    d->marked = false;
    d->foldersIndexed = false;
    d->savedDirectoryHandle = INVALID_HANDLE_VALUE;
    d->savedFolder = FOLDER_NONE;
    d->savedAt = 0;
    d->dosTimeKnown = false;
    return d;
}

void AbandonArchiveDocument(ArchiveDocument* d) {
    CHKitDestroyDocument(d->filter);
    delete d;
}

static uint32_t Produce(void* state, uint32_t filter, uint32_t maxChunks) {
    ArchiveDocument* d = (ArchiveDocument*)state;
    uint32_t made = d->format.step(d->format.state, maxChunks, d->env);
    // Marked once the listing has emitted its last chunk.
    if (!d->marked && d->format.status(d->format.state)->sectionComplete) {
        CHKitSetSectionFlags(filter, 0, KIT_SECTION_COMPLETE);
        d->marked = true;
    }
    return made;
}

static void FillStatus(void* state, CHKitFilterStatus* out) {
    ArchiveDocument* d = (ArchiveDocument*)state;
    const ListingStatus& s = *d->format.status(d->format.state);
    memset(out, 0, sizeof *out);
    out->kind = d->format.kind;
    out->entriesListed = s.listed;
    out->entriesLeftOut = s.leftOut > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)s.leftOut;
    // Large files report their progress in coarser units.
    uint64_t done = s.bytesDone, total = s.bytesTotal;
    while (total > 0xFFFFFFFFull) {
        done >>= 1;
        total >>= 1;
    }
    out->bytesDone = (uint32_t)done;
    out->bytesTotal = (uint32_t)total;
    out->complete = s.finished ? 1 : 0;
    out->damaged = s.damaged ? 1 : 0;
    std::string message = ListingMessage(s);
    size_t n = message.size() < sizeof out->message - 1 ? message.size() : sizeof out->message - 1;
    memcpy(out->message, message.data(), n);
    out->message[n] = 0;
}

static void ForgetSavedDirectory(ArchiveDocument* d);

static void Destroy(void* state) {
    ArchiveDocument* d = (ArchiveDocument*)state;
    ArchiveDocuments().erase(d->filter);
    // Folder documents read this one's index and extract through its format.
    std::vector<uint32_t> views;
    views.swap(d->folderViews);
    for (uint32_t view : views) CHKitDestroyDocument(view);
    ForgetSavedDirectory(d);
    d->format.close(d->format.state);
    CloseArchiveFile(&d->file);
    delete d;
}

// The output of one extraction: the engine's open file.
struct FileOutput {
    HANDLE file;
    bool sparse;  // the file has been marked sparse
    ArchiveDocument* document;
};

static bool WriteToFile(void* context, const void* data, uint32_t length) {
    HANDLE file = ((FileOutput*)context)->file;
    const uint8_t* p = (const uint8_t*)data;
    while (length > 0) {
        DWORD written = 0;
        if (!WriteFile(file, p, length, &written, nullptr) || written == 0) return false;
        p += written;
        length -= written;
    }
    return true;
}

// A hole is left out: the file is marked sparse (where the file system can
// hold such a file) and grows past it without a byte written, so a hole
// takes neither time nor disk.
static bool SkipInFile(void* context, uint64_t length) {
    FileOutput* out = (FileOutput*)context;
    if (!out->sparse) {
        DWORD returned = 0;
        DeviceIoControl(out->file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        out->sparse = true;
    }
    LARGE_INTEGER by;
    by.QuadPart = (LONGLONG)length;
    return SetFilePointerEx(out->file, by, nullptr, FILE_CURRENT) && SetEndOfFile(out->file);
}

// FILETIME counts 100 ns steps from 1601-01-01 UTC.
static bool EntryFileTime(const EntryTime& t, FILETIME* out) {
    const int64_t epochDelta = 11644473600LL;
    if (t.kind == ENTRY_TIME_UNIX) {
        if (t.seconds < -epochDelta || t.seconds > ((int64_t)1 << 40)) return false;
        ULARGE_INTEGER ticks;
        ticks.QuadPart = (ULONGLONG)(t.seconds + epochDelta) * 10000000ULL + t.nanoseconds / 100;
        out->dwLowDateTime = ticks.LowPart;
        out->dwHighDateTime = ticks.HighPart;
        return true;
    }
    if (t.kind != ENTRY_TIME_DOS) return false;
    // A DOS time is the local time of its day, summer time included.
    FILETIME local;
    SYSTEMTIME civil, utc;
    return DosDateTimeToFileTime(t.dosDate, t.dosTime, &local) && FileTimeToSystemTime(&local, &civil) &&
           TzSpecificLocalTimeToSystemTime(nullptr, &civil, &utc) && SystemTimeToFileTime(&utc, out);
}

// The longest pause between two files of one save command.
enum : uint32_t { SAME_SAVE_MS = 1000 };

// EntryFileTime, with the document's last DOS time taken as it was converted
// while files follow each other within one save (the time zone is asked
// again after a pause).
static bool DocumentFileTime(ArchiveDocument* d, const EntryTime& t, FILETIME* out) {
    if (t.kind != ENTRY_TIME_DOS) return EntryFileTime(t, out);
    uint32_t now = GetTickCount();
    bool known = d->dosTimeKnown && d->dosDate == t.dosDate && d->dosTime == t.dosTime &&
                 now - d->dosTimeAt < SAME_SAVE_MS;
    if (!known) {
        d->dosTimeKnown = EntryFileTime(t, &d->dosFileTime);
        if (!d->dosTimeKnown) return false;
        d->dosDate = t.dosDate;
        d->dosTime = t.dosTime;
    }
    d->dosTimeAt = now;
    *out = d->dosFileTime;
    return true;
}

static void SetTimeOfFile(void* context, const EntryTime& time) {
    FileOutput* output = (FileOutput*)context;
    FILETIME written;
    if (DocumentFileTime(output->document, time, &written)) SetFileTime(output->file, nullptr, nullptr, &written);
}

static void ExplainToKit(void*, const char* reason) { KitSetExtractionReason(reason); }

// Reports to the engine's progress callback, which answers 1 to stop.
struct KitProgressState {
    CHKitProgressFn progress;
    void* record;
};

static bool ReportToKit(void* context, uint32_t percent) {
    KitProgressState* s = (KitProgressState*)context;
    return s->progress && s->progress(s->record, percent) == 1;
}

// --- The times of the directories saved files go into.

static HANDLE OpenDirectoryForTime(const std::wstring& path) {
    return CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

static void ForgetSavedDirectory(ArchiveDocument* d) {
    if (d->savedDirectoryHandle != INVALID_HANDLE_VALUE) CloseHandle(d->savedDirectoryHandle);
    d->savedDirectoryHandle = INVALID_HANDLE_VALUE;
    d->savedDirectory.clear();
    d->savedFolder = FOLDER_NONE;
}

static std::wstring ParentOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

static std::wstring LastComponent(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

static std::wstring Wide(const std::string& text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring w((size_t)(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), &w[0], n);
    return w;
}

// A file of the entry has been saved: the directories it went into, from
// its own up, get the times of the archive's directory entries of the same
// names, as tar and unzip give them. Only directories whose names are the
// folders' own are taken, so nothing outside the saved tree (a temporary
// file's directory, the target) is touched. Each file made in a directory
// changes its time, so the file's own directory gets its time again after
// every file; those above it change only when a directory is made in them,
// which happens only as the save moves on to another directory.
static void NoteSavedFile(ArchiveDocument* d, int32_t entry, HANDLE file) {
    if (!d->foldersIndexed || !d->format.folderTime || entry < 0 ||
        (size_t)entry >= d->folders.entryFolder.size())
        return;
    // A file none of whose folders has a time needs no look at where it went:
    // nothing is to be set for it.
    bool timed = false;
    for (int32_t folder = d->folders.entryFolder[(size_t)entry]; folder > FOLDER_ROOT && !timed;
         folder = d->folders.folders[(size_t)folder].parent) {
        EntryTime time;
        timed = d->format.folderTime(d->format.state, folder, &time);
    }
    if (!timed) return;
    // A file of the same folder as the last one, saved right after it, went
    // into the same directory: asking the system for the file's path costs
    // more than saving a small file, so it is asked only when the folder
    // changes or a pause (a new command) came between.
    int32_t entryFolder = d->folders.entryFolder[(size_t)entry];
    uint32_t now = GetTickCount();
    bool sameRun = !d->savedDirectory.empty() && entryFolder == d->savedFolder && now - d->savedAt < SAME_SAVE_MS;
    d->savedAt = now;
    if (sameRun) {
        if (d->savedDirectoryHandle != INVALID_HANDLE_VALUE)
            SetFileTime(d->savedDirectoryHandle, nullptr, nullptr, &d->savedDirectoryTime);
        return;
    }
    ForgetSavedDirectory(d);
    wchar_t buffer[MAX_PATH * 4];
    DWORD n = GetFinalPathNameByHandleW(file, buffer, sizeof buffer / sizeof buffer[0], FILE_NAME_NORMALIZED);
    if (n == 0 || n >= sizeof buffer / sizeof buffer[0]) return;
    std::wstring dir = ParentOf(std::wstring(buffer, n));
    d->savedDirectory = dir;
    d->savedFolder = entryFolder;
    bool own = true;
    for (int32_t folder = d->folders.entryFolder[(size_t)entry]; folder > FOLDER_ROOT && !dir.empty();
         folder = d->folders.folders[(size_t)folder].parent, own = false) {
        if (LastComponent(dir) != Wide(FolderIndexName(&d->folders, folder))) break;
        EntryTime time;
        FILETIME written;
        if (d->format.folderTime(d->format.state, folder, &time) && DocumentFileTime(d, time, &written)) {
            HANDLE h = OpenDirectoryForTime(dir);
            if (h != INVALID_HANDLE_VALUE) {
                SetFileTime(h, nullptr, nullptr, &written);
                if (own) {
                    d->savedDirectoryHandle = h;
                    d->savedDirectoryTime = written;
                } else {
                    CloseHandle(h);
                }
            }
        }
        dir = ParentOf(dir);
    }
}

uint16_t ExtractArchiveEntry(ArchiveDocument* d, int32_t entry, void* file, CHKitProgressFn progress, void* record) {
    FileOutput output = {(HANDLE)file, false, d};
    ExtractSink sink = {&output, WriteToFile, SkipInFile, SetTimeOfFile, ExplainToKit};
    KitProgressState progressState = {progress, record};
    ExtractProgress report = {&progressState, ReportToKit};
    uint16_t result = d->format.extract(d->format.state, entry, sink, report);
    if (result == EXTRACT_OK) NoteSavedFile(d, entry, (HANDLE)file);
    return result;
}

static uint16_t __cdecl Extract(void* context, int16_t entry, void* file, CHKitProgressFn progress, void* record) {
    return ExtractArchiveEntry((ArchiveDocument*)context, entry, file, progress, record);
}

// Archive entries have no storage names.
static void __cdecl StorageName(void*, int16_t, char* out) {
    if (out) out[0] = 0;
}

uint32_t AttachArchiveFormat(ArchiveDocument* d, const ArchiveFormat& format) {
    d->format = format;
    if (format.indexFolders) {
        FolderIndexInit(&d->folders);
        format.indexFolders(format.state, &d->folders);
        d->foldersIndexed = true;
    }
    ArchiveDocuments()[d->filter] = d;
    ChunkProducer producer = {d, Produce, FillStatus, Destroy, 0};
    KitAttachProducer(d->filter, producer);
    CHKitSetExtractor(d->filter, Extract, StorageName, d);
    return d->filter;
}

// --- Opening.

// The user's file by its full path in the form the system takes literally, so
// that com1.tar or nul.zip is the file of that name, never a device.
static std::string LiteralPathOf(const char* path) {
    char current[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof current, current);
    std::string full;
    if (n == 0 || n >= sizeof current || !FullFilePath(path, current, &full)) return path;
    return LiteralFilePath(full);
}

// A file that begins with a ZIP entry's local header goes to the kit's own
// ZIP reader at once: libarchive, asked first, would read the whole central
// directory only to name the format.
static bool BeginsWithZipEntry(const ByteSource& source) {
    uint8_t magic[4];
    return source.readAt(source.context, 0, magic, sizeof magic) == sizeof magic &&
           memcmp(magic, "PK\x03\x04", sizeof magic) == 0;
}

extern "C" uint32_t __cdecl CHKitOpenArchive(const char* path) {
    if (!path) return 0;
    const std::string literal = LiteralPathOf(path);
    if (uint32_t ole = OpenOleDocument(literal.c_str())) return ole;
    ArchiveFile file;
    file.handle = CreateFileW(WideFromAnsi(literal.c_str()).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.handle == INVALID_HANDLE_VALUE) return 0;
    // Only a file on a disk is an archive: a pipe or a device reads as
    // nothing, or never ends.
    LARGE_INTEGER size;
    if (GetFileType(file.handle) != FILE_TYPE_DISK || !GetFileSizeEx(file.handle, &size)) {
        CloseArchiveFile(&file);
        return 0;
    }
    file.size = (uint64_t)size.QuadPart;

    // libarchive tells the format by content. ZIP goes to the kit's own
    // reader, and so does what libarchive cannot read a header of, in case it
    // is a ZIP archive damaged beyond libarchive's reading.
    ArchiveFile probe = file;
    if (BeginsWithZipEntry(ArchiveFileSource(&probe)))
        if (uint32_t zip = ZipFilterOpen(file)) return zip;
    int format, compression;
    LibraryShape shape = LibraryIdentify(ArchiveFileSource(&probe), &format, &compression);
    bool zip = (format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP && compression == ARCHIVE_FILTER_NONE;
    uint32_t filter = 0;
    if (shape == LIBRARY_NONE || format == 0 || (shape == LIBRARY_ARCHIVE && zip)) filter = ZipFilterOpen(file);
    if (!filter && shape != LIBRARY_NONE) filter = LibraryFilterOpen(file, path, shape, format, compression);
    if (!filter) CloseArchiveFile(&file);
    return filter;
}
