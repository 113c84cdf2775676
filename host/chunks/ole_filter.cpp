// The compound-file filter. Opening reads the root storage's directory once:
// each sub-storage becomes an entry with its name in the ANSI code page, its
// modification time and the bytes of the streams it holds. The file is closed
// again at once; copying a storage out reopens it by path (the viewer library),
// so the document only needs the names.
#include <windows.h>
#include <objbase.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/chunks/ole_filter.h"
#include "host/chunks/producers.h"
#include "host/chunks/qtvch.h"
#include "host/formats/archive_listing.h"
#include "host/formats/archive_record.h"
#include "host/formats/dos_time.h"
#include "host/ole/storage_names.h"

namespace {

enum : uint32_t {
    NESTING_MAX = 32,        // storages inside storages counted for an entry's size
    VISIT_MAX = 1000000,     // directory elements looked at while sizing, over the whole file
};

const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

struct OleEntry {
    std::string name;  // ANSI
    bool hasTime;
    uint16_t date, time;
    uint64_t size;
};

struct OleDocument {
    std::vector<OleEntry> entries;
    uint64_t leftOut;  // sub-storages beyond what 16-bit entry numbers can hold
    bool damaged = false;  // the store could not take every chunk
    size_t next;       // the next entry to lay out
    ListingWriter writer;
    uint32_t filter;
    bool complete;
};

// COM for the calling thread, when it has none yet; balanced on the way out.
struct ComScope {
    bool mine;
    ComScope() { mine = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    ~ComScope() {
        if (mine) CoUninitialize();
    }
};

bool HasSignature(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(f) != FILE_TYPE_DISK) {
        CloseHandle(f);
        return false;
    }
    uint8_t head[sizeof kSignature] = {0};
    DWORD got = 0;
    bool ok = ReadFile(f, head, sizeof head, &got, nullptr) && got == sizeof head &&
              memcmp(head, kSignature, sizeof head) == 0;
    CloseHandle(f);
    return ok;
}

bool LocalDosTime(const FILETIME& utc, DosDateTime* out) {
    if (utc.dwLowDateTime == 0 && utc.dwHighDateTime == 0) return false;
    SYSTEMTIME u, local;
    if (!FileTimeToSystemTime(&utc, &u) || !SystemTimeToTzSpecificLocalTime(nullptr, &u, &local)) return false;
    CivilTime t = {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
    *out = PackDosDateTime(t);
    return true;
}

// The next element of a storage. The record is cleared first: an enumerator
// need not fill every field (some leave the times alone), and a time that was
// not given must read as not set.
bool NextElement(IEnumSTATSTG* it, STATSTG* st) {
    memset(st, 0, sizeof *st);
    ULONG got = 0;
    return it->Next(1, st, &got) == S_OK && got == 1;
}

// Bytes of every stream inside a storage, nested storages included.
uint64_t StreamBytes(IStorage* storage, uint32_t depth, uint32_t* visits) {
    IEnumSTATSTG* it = nullptr;
    if (FAILED(storage->EnumElements(0, nullptr, 0, &it)) || !it) return 0;
    uint64_t total = 0;
    STATSTG st;
    while (*visits < VISIT_MAX && NextElement(it, &st)) {
        ++*visits;
        if (st.type == STGTY_STREAM) {
            total += st.cbSize.QuadPart;
        } else if (st.type == STGTY_STORAGE && depth < NESTING_MAX && st.pwcsName) {
            IStorage* inner = nullptr;
            if (SUCCEEDED(storage->OpenStorage(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                               &inner)) && inner) {
                total += StreamBytes(inner, depth + 1, visits);
                inner->Release();
            }
        }
        CoTaskMemFree(st.pwcsName);
    }
    it->Release();
    return total;
}

void ListRoot(IStorage* root, OleDocument* d) {
    IEnumSTATSTG* it = nullptr;
    if (FAILED(root->EnumElements(0, nullptr, 0, &it)) || !it) return;
    uint32_t visits = 0;
    STATSTG st;
    while (NextElement(it, &st)) {
        if (st.type == STGTY_STORAGE && st.pwcsName) {
            if (d->entries.size() >= (size_t)LISTING_CAPACITY) {
                d->leftOut++;
            } else {
                OleEntry e;
                e.name = AnsiStorageName(st.pwcsName);
                DosDateTime dos = {0, 0};
                e.hasTime = LocalDosTime(st.mtime, &dos);
                e.date = dos.date;
                e.time = dos.time;
                e.size = 0;
                IStorage* sub = nullptr;
                if (SUCCEEDED(root->OpenStorage(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                                &sub)) && sub) {
                    e.size = StreamBytes(sub, 1, &visits);
                    sub->Release();
                }
                d->entries.push_back(e);
            }
        }
        CoTaskMemFree(st.pwcsName);
    }
    it->Release();
}

// --- The record of an entry. Fields whose data holds 0xFF 0xFF go last: a
// chunk's last record is read only up to the first such pair.

struct Field {
    uint8_t tag;
    uint8_t length;
    uint8_t data[STORAGE_NAME_MAX];
};

bool HoldsFFPair(const Field& f) {
    for (uint32_t i = 0; i + 1 < f.length; i++)
        if (f.data[i] == 0xFF && f.data[i + 1] == 0xFF) return true;
    return false;
}

void SetField(Field* f, uint8_t tag, const void* data, size_t length) {
    if (length > sizeof f->data) length = sizeof f->data;
    f->tag = tag;
    f->length = (uint8_t)length;
    if (length) memcpy(f->data, data, length);
}

void SetU16(Field* f, uint8_t tag, uint16_t v) {
    uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
    SetField(f, tag, b, 2);
}

void ComposeRecord(const OleEntry& e, RecordBuilder* r) {
    Field fields[5];
    int count = 0;
    SetField(&fields[count++], ARCF_NAME, e.name.data(), e.name.size());
    if (e.hasTime) {
        SetU16(&fields[count++], ARCF_DATE, e.date);
        SetU16(&fields[count++], ARCF_TIME, e.time);
    }
    uint32_t size = ClampEntrySize(e.size);
    uint8_t sizeBytes[4] = {(uint8_t)size, (uint8_t)(size >> 8), (uint8_t)(size >> 16), (uint8_t)(size >> 24)};
    SetField(&fields[count++], ARCF_SIZE, sizeBytes, 4);
    SetU16(&fields[count++], ARCF_CODE, 0);
    RecordReset(r);
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < count; i++)
            if (HoldsFFPair(fields[i]) == (pass == 1)) RecordAddField(r, fields[i].tag, fields[i].data, fields[i].length);
}

// --- The producer.

void MarkComplete(OleDocument* d) {
    if (d->complete) return;
    d->complete = true;
    CHKitSetSectionFlags(d->filter, 0, KIT_SECTION_COMPLETE);
}

bool g_storeFailed;  // set by EmitChunk while one production step runs

void EmitChunk(void* context, const uint8_t* chunk, int16_t firstEntry, int16_t lastEntry) {
    OleDocument* d = (OleDocument*)context;
    if (CHKitAppendChunk(d->filter, 0, chunk, firstEntry, lastEntry, KIT_ROW_LISTABLE) < 0) g_storeFailed = true;
}

uint32_t Produce(void* state, uint32_t filter, uint32_t maxChunks) {
    OleDocument* d = (OleDocument*)state;
    if (d->complete || maxChunks == 0) return 0;
    g_storeFailed = false;
    uint32_t before = d->writer.emitted;
    while (d->next < d->entries.size() && d->writer.emitted - before < maxChunks && !g_storeFailed) {
        RecordBuilder r;
        ComposeRecord(d->entries[d->next], &r);
        if (ListingAdd(&d->writer, &r) < 0) break;
        d->next++;
    }
    // The partly filled last chunk goes out in a step that has room for it.
    if (!g_storeFailed && d->next >= d->entries.size() && d->writer.emitted - before < maxChunks)
        ListingFinish(&d->writer);
    // A store out of memory ends the section with what it holds.
    if (g_storeFailed) d->damaged = true;
    if (g_storeFailed || (d->next >= d->entries.size() && d->writer.chunk.count == 0)) MarkComplete(d);
    (void)filter;
    return d->writer.emitted - before;
}

void Status(void* state, CHKitFilterStatus* out) {
    OleDocument* d = (OleDocument*)state;
    memset(out, 0, sizeof *out);
    out->kind = KIT_KIND_OLE;
    out->entriesListed = (uint32_t)d->next;
    out->entriesLeftOut = d->leftOut > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)d->leftOut;
    out->bytesDone = (uint32_t)d->next;
    out->bytesTotal = (uint32_t)d->entries.size();
    out->complete = d->complete ? 1 : 0;
    ListingStatus s;
    ResetListingStatus(&s, 0);
    s.listed = (uint32_t)d->next;
    s.leftOut = d->leftOut;
    s.damaged = d->damaged;
    out->damaged = d->damaged ? 1 : 0;
    std::string message = ListingMessage(s);
    size_t n = message.size() < sizeof out->message - 1 ? message.size() : sizeof out->message - 1;
    memcpy(out->message, message.data(), n);
    out->message[n] = 0;
}

void Destroy(void* state) { delete (OleDocument*)state; }

// Storages are copied by the viewer library, never written to a file handle.
uint16_t __cdecl Extract(void*, int16_t, void*, CHKitProgressFn, void*) { return 1; }

void __cdecl StorageName(void* context, int16_t entry, char* out) {
    if (!out) return;
    out[0] = 0;
    OleDocument* d = (OleDocument*)context;
    if (entry < 0 || (size_t)entry >= d->entries.size()) return;
    const std::string& name = d->entries[(size_t)entry].name;
    size_t n = name.size() < STORAGE_NAME_MAX ? name.size() : STORAGE_NAME_MAX;
    memcpy(out, name.data(), n);
    out[n] = 0;
}

}  // namespace

extern "C" uint32_t __cdecl OpenOleDocument(const char* path) {
    if (!path) return 0;
    std::wstring wide = WideFromAnsi(path);
    if (wide.empty() || !HasSignature(wide)) return 0;

    ComScope com;
    if (StgIsStorageFile(wide.c_str()) != S_OK) return 0;
    IStorage* root = nullptr;
    if (FAILED(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root)) || !root)
        return 0;
    OleDocument* d = new OleDocument();
    d->leftOut = 0;
    d->next = 0;
    d->complete = false;
    ListRoot(root, d);
    root->Release();

    d->filter = CHKitCreateDocument();
    if (!d->filter || CHKitAddSection(d->filter, 0, KIT_SECTION_ARCHIVE) != 0) {
        if (d->filter) CHKitDestroyDocument(d->filter);
        delete d;
        return 0;
    }
    ListingInit(&d->writer, LISTING_CAPACITY, EmitChunk, d);
    if (d->entries.empty()) MarkComplete(d);

    ChunkProducer producer = {};
    producer.state = d;
    producer.produce = Produce;
    producer.status = Status;
    producer.destroy = Destroy;
    producer.fileType = FILETYPE_OLESTORAGE;
    KitAttachProducer(d->filter, producer);
    CHKitSetExtractor(d->filter, Extract, StorageName, d);
    return d->filter;
}
