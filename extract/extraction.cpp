// Extracting one entry into a file: the entry is described to the host's filter
// in the request block, and the filter writes its data into the output file that
// the engine opened. OLE storage entries are copied by the viewer library instead.
#include <windows.h>
#include <string.h>

#include "base/display_record.h"
#include "extract/command_state.h"
#include "extract/extraction.h"
#include "extract/file_name_rules.h"
#include "extract/file_names.h"
#include "extract/long_path.h"
#include "extract/progress_dialog.h"
#include "model/entry_access.h"
#include "model/entry_fields.h"
#include "vovav/host_libs.h"
#include "vovav/process_code_page.h"
#include "vovav/protocol.h"

// Result codes of the filter's extraction.
enum : uint16_t {
    FILTER_RESULT_OK = 0,
    FILTER_RESULT_DAMAGED = 2,
    // The archive ends inside the entry: the part it holds was written and
    // is kept when saving.
    FILTER_RESULT_CUT_SHORT = 4,
    // Assumed when a filter returns without writing its result code: the entry
    // does not count as written.
    FILTER_RESULT_NOT_WRITTEN = 0xFFFF,
};

// Places of the letters of an entry's flags text; 'T' there says yes.
enum : size_t {
    FLAG_NOT_EXTRACTABLE = 0,
    FLAG_METHOD_UNSUPPORTED = 1,
    FLAG_NOT_A_FILE = 2,
    FLAG_ENCRYPTED = 3,
};

// The message for an entry whose flags say it cannot be extracted, 0 when it can.
static uint32_t FlagsMessage(const char* flags) {
    size_t length = strlen(flags);
    if (length == 0 || flags[FLAG_NOT_EXTRACTABLE] != 'T') return 0;
    if (length > FLAG_ENCRYPTED && flags[FLAG_ENCRYPTED] == 'T') return STR_ENTRY_ENCRYPTED;
    if (length > FLAG_METHOD_UNSUPPORTED && flags[FLAG_METHOD_UNSUPPORTED] == 'T') return STR_ENTRY_METHOD_UNSUPPORTED;
    if (length > FLAG_NOT_A_FILE && flags[FLAG_NOT_A_FILE] == 'T') return STR_ENTRY_NOT_A_FILE;
    return STR_ENTRY_NOT_EXTRACTABLE;
}

static void FillViewRequest(ArchiveDisplay* rec, const EntryRange& range, ExtractMode mode) {
    ViewFileRequest& v = rec->viewRequest;
    v.size = VIEW_FILE_REQUEST_SIZE;
    v.pathBlockSize = VIEW_FILE_PATH_BLOCK_SIZE;
    v.pathBlockKind = VIEW_FILE_PATH_BLOCK_KIND;
    v.path = rec->extractPath;
    v.zero10 = 0;
    v.one14 = 1;
    uint32_t value;
    ReadNumberField(range, ARCF_TIME, &value);
    v.time = (uint16_t)value;
    ReadNumberField(range, ARCF_DATE, &value);
    v.date = (uint16_t)value;
    // The size in 32 bits where it fits (the reserved value and an entry of
    // 4 GiB or more have none there), and whole behind the 308 bytes.
    uint32_t size;
    ReadNumberField(range, ARCF_SIZE, &size);
    uint64_t whole = 0;
    if (size != SIZE_RESERVED) ReadEntrySize(range, &whole);
    v.entrySize = whole < SIZE_RESERVED ? (uint32_t)whole : 0;
    v.entrySizeLow = (uint32_t)whole;
    v.entrySizeHigh = (uint32_t)(whole >> 32);
    v.forViewing = mode == EXTRACT_OPEN ? 1 : 0;
    v.zero120 = v.zero124 = v.zero128 = 0;
}

static bool FillExtractRequest(ArchiveDisplay* rec, HANDLE file, const uint8_t* fieldBuffer) {
    ExtractRequest* request = rec->extractRequest ? (ExtractRequest*)GlobalLock(rec->extractRequest) : nullptr;
    if (!request) return false;
    request->fileHandle = (uint32_t)(uintptr_t)file;
    request->fieldBuffer = (uint32_t)(uintptr_t)fieldBuffer;
    request->entry = rec->curEntry;
    request->zero10 = 0;
    GlobalUnlock(rec->extractRequest);
    return true;
}

enum : size_t { FAILURE_TEXT_SIZE = 256 };

// What the filter said about why it failed, as " (reason)"; false when it
// said nothing.
static bool FailureText(HGLOBAL requestBlock, char out[FAILURE_TEXT_SIZE]) {
    const ExtractRequest* request = requestBlock ? (const ExtractRequest*)GlobalLock(requestBlock) : nullptr;
    if (!request) return false;
    const char* said = (const char*)(uintptr_t)request->failureText;
    GlobalUnlock(requestBlock);
    if (!said || !said[0]) return false;
    char text[FAILURE_TEXT_SIZE - 3];
    CopyBoundedText(text, sizeof text, said, ProcessCodePage());
    out[0] = 0;
    strcat(out, " (");
    strcat(out, text);
    strcat(out, ")");
    return true;
}

// The progress callback handed to the filter: once the view has been closed
// under the running extraction, the filter is told to stop and the record, which
// may be gone, is not looked at.
static uint32_t __stdcall GuardedProgress(ArchiveDisplay* rec, uint32_t percent) {
    if (CommandAbandoned(rec)) return 1;
    ProgressProcFn progress = rec->progressProc ? rec->progressProc : ExtractProgress;
    return progress(rec, percent);
}

// One extraction's hold on its entry, kept in the running command's guard so
// that a close from a nested message loop gives the lookup back. An extraction
// outside any command keeps a guard of its own.
struct HeldEntry {
    CommandGuard own;
    CommandGuard* guard;
    bool ownGuard;
    EntryLookup lookup;
    bool released;

    void Hold(ArchiveDisplay* rec) {
        guard = CurrentCommand(rec);
        ownGuard = !guard;
        if (ownGuard) {
            BeginCommand(rec, &own);
            guard = &own;
        }
        released = false;
        LocateEntry(rec->curEntry, rec, &lookup);
        guard->lookup = &lookup;
    }
    bool Abandoned() const { return guard->abandoned; }
    void Release(ArchiveDisplay* rec) {
        if (!released && !guard->abandoned) ReleaseEntry(rec, &lookup);
        if (guard->lookup == &lookup) guard->lookup = nullptr;
        released = true;
    }
    void End(ArchiveDisplay* rec) {
        Release(rec);
        if (ownGuard) EndCommand(&own);
    }
};

static ExtractResult ExtractStorage(ArchiveDisplay* rec, HeldEntry& held, ExtractMode mode, HGLOBAL requestBlock) {
    char outPath[sizeof rec->extractPath];
    CopyBoundedText(outPath, sizeof outPath, rec->extractPath, ProcessCodePage());
    // The temporary name reserved for opening is the engine's own and goes when
    // nothing was copied to it; a saved file that was not copied stays as it was.
    auto fail = [&]() -> ExtractResult {
        if (mode == EXTRACT_OPEN) DeleteFileA(outPath);
        return EXTRACT_ENDED;
    };

    ShowExtractName(rec);
    char storageName[256] = {0};
    CHDoFilterSpecial((uint32_t)(uintptr_t)requestBlock, (uint32_t)(uintptr_t)storageName, 0, 0, 0,
                      rec->chunkFilter);
    storageName[sizeof storageName - 1] = 0;
    if (held.Abandoned()) return fail();

    char hostText[MAX_PATH] = {0};
    HostHeader* linked = rec->host.linkedRecord;
    if (linked && linked->hostService) linked->hostService(linked, HOST_SERVICE_DOCUMENT_NAME, hostText);
    hostText[sizeof hostText - 1] = 0;
    if (held.Abandoned()) return fail();

    SendMessageA(rec->progressDlg, PDM_SETPERCENT, 100, 0);
    uint32_t copied = VWOLECopyStorageForArchive(rec->host.oleCopyContext, hostText, storageName, outPath);
    if (held.Abandoned()) return copied ? EXTRACT_ENDED : fail();
    held.Release(rec);
    if (copied) return EXTRACT_DONE;
    fail();
    ShowMessage(rec, STR_ENTRY_NOT_EXTRACTABLE, nullptr, MESSAGE_STOP);
    return EXTRACT_ENDED;
}

static ExtractResult ExtractData(ArchiveDisplay* rec, HeldEntry& held, ExtractMode mode, HGLOBAL requestBlock,
                                 HANDLE file) {
    // Everything needed after the filter returns is kept here: a close during
    // the filter's work frees the record's blocks.
    char outPath[MAX_OUTPUT_PATH + 1];
    CopyBoundedText(outPath, sizeof outPath, LastOutputPath(), ProcessCodePage());

    ShowExtractName(rec);
    uint16_t resultCode = FILTER_RESULT_NOT_WRITTEN;
    CHDoFilterSpecial((uint32_t)(uintptr_t)requestBlock, (uint32_t)(uintptr_t)GuardedProgress,
                      (uint32_t)(uintptr_t)rec, (uint32_t)(uintptr_t)&resultCode, 0, rec->chunkFilter);
    CloseHandle(file);
    if (held.Abandoned()) {
        DeleteFileAnyLength(outPath);
        return EXTRACT_ENDED;
    }
    held.Release(rec);

    if (rec->cancelRequested) {
        DeleteFileAnyLength(outPath);
        return EXTRACT_ENDED;
    }
    if (resultCode == FILTER_RESULT_OK) return EXTRACT_DONE;
    char reason[FAILURE_TEXT_SIZE];
    bool said = FailureText(requestBlock, reason);
    if (resultCode == FILTER_RESULT_CUT_SHORT && mode == EXTRACT_SAVE) {
        ShowMessage(rec, STR_CUT_SHORT, nullptr, MESSAGE_STOP);
        return EXTRACT_FILTER_FAILED;
    }
    DeleteFileAnyLength(outPath);
    uint32_t text = resultCode == FILTER_RESULT_DAMAGED || resultCode == FILTER_RESULT_CUT_SHORT ? STR_DAMAGED
                    : mode == EXTRACT_OPEN                 ? STR_OPEN_FAILED
                                                           : STR_SAVE_FAILED;
    ShowMessage(rec, text, said ? reason : nullptr, MESSAGE_STOP);
    return EXTRACT_FILTER_FAILED;
}

// The entry's flags: false, with the reason shown, when it cannot be extracted.
static bool CheckExtractable(ArchiveDisplay* rec, HeldEntry& held) {
    char* field = (char*)held.lookup.fieldBuffer;
    field[0] = 0;
    GetEntryField(held.lookup.range, field, ARCF_FLAGS, 1);
    uint32_t message = FlagsMessage(field);
    if (!message) return true;
    held.Release(rec);
    ShowMessage(rec, message, nullptr, MESSAGE_STOP);
    return false;
}

// The entry's name, adapted to the volume, into the file description and the
// progress dialog's text; for opening, the reserved temporary path, which then
// stays in the field buffer and in tempPath. False, with the reason shown, when
// no temporary file could be reserved.
static bool NameOutput(ArchiveDisplay* rec, HeldEntry& held, ExtractMode mode, char tempPath[MAX_PATH]) {
    char* field = (char*)held.lookup.fieldBuffer;
    field[0] = 0;
    GetEntryField(held.lookup.range, field, ARCF_NAME, 1);
    AdjustFileName(field);
    CopyBoundedText(rec->viewRequest.name, sizeof rec->viewRequest.name, field, ProcessCodePage());
    CopyBoundedText(rec->extractName, sizeof rec->extractName, field, ProcessCodePage());
    if (mode != EXTRACT_OPEN) return true;
    if (!MakeTempPath(rec, field)) {
        held.Release(rec);
        ShowMessage(rec, STR_FILE_CREATE_FAILED, nullptr, MESSAGE_WARNING);
        return false;
    }
    CopyBoundedText(tempPath, MAX_PATH, field, ProcessCodePage());
    return true;
}

// Names, makes and opens the output and hands the entry to the filter or to the
// storage copy.
static ExtractResult ExtractHeldEntry(ArchiveDisplay* rec, HeldEntry& held, ExtractMode mode) {
    const EntryRange range = held.lookup.range;
    // An entry that cannot be found ends the command quietly.
    if (range.start == range.end) return EXTRACT_ENDED;
    if (!CheckExtractable(rec, held)) return EXTRACT_ENDED;

    char tempPath[MAX_PATH] = {0};
    if (!NameOutput(rec, held, mode, tempPath)) return EXTRACT_ENDED;

    const bool storage = rec->host.fileType == FILETYPE_OLESTORAGE;
    HANDLE file = nullptr;
    ExtractResult target = BuildTargetPath(rec, (char*)held.lookup.fieldBuffer, mode, range, rec->extractPath,
                                           storage ? 1 : 0, &file);
    if (held.Abandoned() || target != EXTRACT_DONE) {
        // An open that could not use its reserved temporary file removes it.
        if (tempPath[0]) DeleteFileA(tempPath);
        if (held.Abandoned()) return EXTRACT_ENDED;
        return target == EXTRACT_KEPT_EXISTING ? EXTRACT_DONE : target;
    }

    HGLOBAL requestBlock = rec->extractRequest;
    if (!FillExtractRequest(rec, file, held.lookup.fieldBuffer)) {
        if (file) {
            CloseHandle(file);
            DeleteFileAnyLength(LastOutputPath());
        } else if (tempPath[0]) {
            DeleteFileA(tempPath);
        }
        return EXTRACT_ENDED;
    }
    FillViewRequest(rec, range, mode);
    return storage ? ExtractStorage(rec, held, mode, requestBlock) : ExtractData(rec, held, mode, requestBlock, file);
}

ExtractResult ExtractEntry(ArchiveDisplay* rec, ExtractMode mode) {
    rec->busy = 1;
    HeldEntry held;
    held.Hold(rec);
    ExtractResult result = ExtractHeldEntry(rec, held, mode);
    held.End(rec);
    return result;
}
