// CHDoFilterSpecial: the filter's extraction of one entry, done by the
// extraction callbacks that the document's producer registered. First form: the
// entry's data goes into the Win32 file handle of the request, with the caller's
// progress callback asked as it goes; second form (no record): the entry's
// storage name is left in the caller's 256-byte buffer.
#include <windows.h>
#include <stddef.h>
#include <string.h>

#include "host/chunks/qtvch.h"
#include "host/chunks/section_store.h"
#include "host/formats/archive_extract.h"
#include "vovav/host_record.h"

namespace {

enum : uint32_t { STORAGE_NAME_SIZE = 256 };

enum : uint16_t {
    RESULT_OK = 0,
    RESULT_FAILED = 1,   // no extractor, no usable request or file
    RESULT_STOPPED = 3,  // the caller's progress callback asked to stop
};

// Stands between the producer and the caller's progress callback: once the
// caller has asked to stop, it is not called again, and a producer that goes on
// regardless gets "stop" from every later call.
struct ProgressRelay {
    CHKitProgressFn callback;
    void* record;
    bool stopped;
};

uint32_t __stdcall RelayProgress(void* relay, uint32_t percent) {
    ProgressRelay* r = (ProgressRelay*)relay;
    if (r->stopped) return 1;
    if (r->callback && r->callback(r->record, percent) != 0) r->stopped = true;
    return r->stopped ? 1 : 0;
}

struct Request {
    HANDLE file;
    int16_t entry;
};

// Copies what the extraction needs out of the request block at once, so that
// the block may be freed while the producer works.
bool ReadRequest(uint32_t handle, Request* out) {
    HGLOBAL block = (HGLOBAL)(uintptr_t)handle;
    if (!block || GlobalSize(block) < sizeof(ExtractRequest)) return false;
    uint8_t* p = (uint8_t*)GlobalLock(block);
    if (!p) return false;
    uint32_t file;
    uint16_t entry;
    memcpy(&file, p + offsetof(ExtractRequest, fileHandle), sizeof file);
    memcpy(&entry, p + offsetof(ExtractRequest, entry), sizeof entry);
    // No reason yet: one is left there only when this extraction fails.
    memset(p + offsetof(ExtractRequest, failureText), 0, sizeof(uint32_t));
    GlobalUnlock(block);
    out->file = (HANDLE)(uintptr_t)file;
    out->entry = (int16_t)entry;
    return true;
}

// Leaves the address of the reason text, if there is one, at 0x04 of the
// request block: the engine shows it with its message. The text stays until
// the next extraction.
void LeaveReason(uint32_t handle) {
    const char* reason = KitExtractionReason();
    HGLOBAL block = (HGLOBAL)(uintptr_t)handle;
    if (!reason[0] || !block || GlobalSize(block) < sizeof(ExtractRequest)) return;
    uint8_t* p = (uint8_t*)GlobalLock(block);
    if (!p) return;
    uint32_t address = (uint32_t)(uintptr_t)reason;
    memcpy(p + offsetof(ExtractRequest, failureText), &address, sizeof address);
    GlobalUnlock(block);
}

// Why the last extraction failed.
char g_reason[EXTRACT_REASON_SIZE];

}  // namespace

// The text is kept in plain ASCII, which reads the same in every code page:
// other bytes (of a name the archive library quotes) become '?'.
void KitSetExtractionReason(const char* reason) {
    size_t n = 0;
    for (; reason && reason[n] && n < sizeof g_reason - 1; n++) {
        uint8_t c = (uint8_t)reason[n];
        g_reason[n] = c >= 0x20 && c < 0x7F ? (char)c : '?';
    }
    g_reason[n] = 0;
}

const char* KitExtractionReason() { return g_reason; }

extern "C" uint32_t __cdecl CHDoFilterSpecial(uint32_t request, uint32_t arg2, uint32_t arg3, uint32_t arg4,
                                              uint32_t arg5, uint32_t filter) {
    (void)arg5;
    Request r = {};
    bool haveRequest = ReadRequest(request, &r);
    CHKitExtractFn extract = nullptr;
    CHKitStorageNameFn storageName = nullptr;
    void* context = nullptr;
    bool haveDocument = KitExtractor(filter, &extract, &storageName, &context);

    if (arg3 == 0) {
        char* out = (char*)(uintptr_t)arg2;
        if (!out) return 0;
        out[0] = 0;
        if (haveRequest && haveDocument && storageName) storageName(context, r.entry, out);
        out[STORAGE_NAME_SIZE - 1] = 0;
        return 0;
    }

    uint16_t* resultCode = (uint16_t*)(uintptr_t)arg4;
    KitSetExtractionReason(nullptr);
    uint16_t code = RESULT_FAILED;
    bool usableFile = r.file && r.file != INVALID_HANDLE_VALUE;
    if (haveRequest && haveDocument && extract && usableFile) {
        ProgressRelay relay = {(CHKitProgressFn)(uintptr_t)arg2, (void*)(uintptr_t)arg3, false};
        code = extract(context, r.entry, r.file, RelayProgress, &relay);
        // An extraction that was told to stop did not write the whole entry.
        if (relay.stopped && code == RESULT_OK) code = RESULT_STOPPED;
        if (code == RESULT_OK) KitCountExtraction(filter);
        // The request block is the caller's again once it has asked to stop
        // (a view closed under the extraction frees it).
        if (code != RESULT_OK && !relay.stopped) LeaveReason(request);
    }
    if (resultCode) *resultCode = code;
    return code;
}
