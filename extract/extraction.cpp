// Extracting one entry into a file: the entry is described to the host's filter
// in the request block, and the filter writes its data into the output file that
// the engine opened. OLE storage entries are copied by the viewer library instead.
#include <windows.h>
#include <string.h>

#include "engine/display_record.h"
#include "extract/command_state.h"
#include "extract/extraction.h"
#include "extract/file_name_rules.h"
#include "extract/file_names.h"
#include "extract/progress_dialog.h"
#include "model/entry_access.h"
#include "vovav/host_libs.h"
#include "vovav/protocol.h"

enum : uint16_t {
    MODE_SAVE = 0,
    MODE_OPEN = 1,
    MB_STOP = 0x10,
    MB_WARNING = 0x30,
};

enum : uint32_t {
    // Assumed when a filter returns without writing its result code: the entry
    // does not count as written.
    RESULT_NOT_WRITTEN = 0xFFFF,
};

// The message for an entry whose flags say it cannot be extracted, 0 when it can.
static uint32_t FlagsMessage(const char* flags) {
    size_t length = strlen(flags);
    if (length == 0 || flags[0] != 'T') return 0;
    if (length > 3 && flags[3] == 'T') return STR_FLAGS_4;
    if (length > 1 && flags[1] == 'T') return STR_FLAGS_2;
    if (length > 2 && flags[2] == 'T') return STR_FLAGS_3;
    return STR_FLAGS_1;
}

// The first bytes of a numeric field, little-endian; 0 for bytes it lacks.
static uint32_t ReadNumberField(const EntryRange& range, uint8_t* buffer, uint8_t tag, uint32_t terminate,
                                int16_t width) {
    int16_t length = GetEntryField(range, buffer, tag, terminate);
    uint32_t value = 0;
    for (int16_t i = 0; i < width && i < length; i++) value |= (uint32_t)buffer[i] << (8 * i);
    return value;
}

static void FillViewRequest(ArchiveDisplay* rec, const EntryRange& range, uint8_t* buffer, uint16_t mode) {
    ViewFileRequest& v = rec->viewRequest;
    v.size = sizeof(ViewFileRequest);
    v.pathBlockSize = VIEW_FILE_PATH_BLOCK_SIZE;
    v.pathBlockKind = VIEW_FILE_PATH_BLOCK_KIND;
    v.path = rec->extractPath;
    v.zero10 = 0;
    v.one14 = 1;
    v.time = (uint16_t)ReadNumberField(range, buffer, ARCF_TIME, 0, 2);
    v.date = (uint16_t)ReadNumberField(range, buffer, ARCF_DATE, 0, 2);
    uint32_t size = ReadNumberField(range, buffer, ARCF_SIZE, 1, 4);
    v.entrySize = size == SIZE_RESERVED ? 0 : size;
    v.forViewing = mode == MODE_OPEN ? 1 : 0;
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

static int16_t ExtractStorage(ArchiveDisplay* rec, HeldEntry& held, uint16_t mode, HGLOBAL requestBlock) {
    char outPath[sizeof rec->extractPath];
    CopyBoundedText(outPath, sizeof outPath, rec->extractPath);
    // The temporary name reserved for opening is the engine's own and goes when
    // nothing was copied to it; a saved file that was not copied stays as it was.
    auto fail = [&]() -> int16_t {
        if (mode == MODE_OPEN) DeleteFileA(outPath);
        return -1;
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
    if (held.Abandoned()) return copied ? -1 : fail();
    held.Release(rec);
    if (copied) return 0;
    fail();
    ShowMessage(rec, STR_FLAGS_1, nullptr, MB_STOP);
    return -1;
}

static int16_t ExtractData(ArchiveDisplay* rec, HeldEntry& held, uint16_t mode, HGLOBAL requestBlock,
                           HANDLE file) {
    // Everything needed after the filter returns is kept here: a close during
    // the filter's work frees the record's blocks.
    char outPath[sizeof rec->extractPath];
    CopyBoundedText(outPath, sizeof outPath, rec->extractPath);

    ShowExtractName(rec);
    uint16_t resultCode = RESULT_NOT_WRITTEN;
    CHDoFilterSpecial((uint32_t)(uintptr_t)requestBlock, (uint32_t)(uintptr_t)GuardedProgress,
                      (uint32_t)(uintptr_t)rec, (uint32_t)(uintptr_t)&resultCode, 0, rec->chunkFilter);
    CloseHandle(file);
    if (held.Abandoned()) {
        DeleteFileA(outPath);
        return -1;
    }
    held.Release(rec);

    if (rec->cancelRequested) {
        DeleteFileA(outPath);
        return -1;
    }
    if (resultCode == 0) return 0;
    DeleteFileA(outPath);
    uint32_t text = resultCode == 2 ? STR_DAMAGED : mode == MODE_OPEN ? STR_OPEN_FAILED : STR_SAVE_FAILED;
    ShowMessage(rec, text, nullptr, MB_STOP);
    return -2;
}

int16_t ExtractEntry(ArchiveDisplay* rec, uint16_t mode) {
    rec->busy = 1;
    HeldEntry held;
    held.Hold(rec);
    int16_t result = -1;
    const EntryRange range = held.lookup.range;
    char* field = (char*)held.lookup.fieldBuffer;

    do {
        // An entry that cannot be found ends the command quietly.
        if (range.start == range.end) break;

        field[0] = 0;
        GetEntryField(range, field, ARCF_FLAGS, 1);
        if (uint32_t message = FlagsMessage(field)) {
            held.Release(rec);
            ShowMessage(rec, message, nullptr, MB_STOP);
            break;
        }

        field[0] = 0;
        GetEntryField(range, field, ARCF_NAME, 1);
        AdjustFileName(field);
        CopyBoundedText(rec->viewRequest.name, sizeof rec->viewRequest.name, field);
        CopyBoundedText(rec->extractName, sizeof rec->extractName, field);

        char tempPath[MAX_PATH] = {0};
        if (mode == MODE_OPEN) {
            if (!MakeTempPath(rec, field)) {
                held.Release(rec);
                ShowMessage(rec, STR_FILE_CREATE_FAILED, nullptr, MB_WARNING);
                break;
            }
            CopyBoundedText(tempPath, sizeof tempPath, field);
        }

        const bool storage = rec->host.fileType == FILETYPE_OLESTORAGE;
        int32_t opened = BuildTargetPath(rec, field, mode, range, rec->extractPath, storage ? 1 : 0);
        if (held.Abandoned() || opened == -1 || opened == -2) {
            // An open that could not use its reserved temporary file removes it.
            if (tempPath[0]) DeleteFileA(tempPath);
            result = opened == -2 && !held.Abandoned() ? 0 : -1;
            break;
        }
        HANDLE file = (HANDLE)(intptr_t)opened;

        HGLOBAL requestBlock = rec->extractRequest;
        if (!FillExtractRequest(rec, file, held.lookup.fieldBuffer)) {
            if (file) {
                CloseHandle(file);
                DeleteFileA(rec->extractPath);
            } else if (tempPath[0]) {
                DeleteFileA(tempPath);
            }
            break;
        }
        FillViewRequest(rec, range, held.lookup.fieldBuffer, mode);

        result = storage ? ExtractStorage(rec, held, mode, requestBlock)
                         : ExtractData(rec, held, mode, requestBlock, file);
    } while (false);

    held.End(rec);
    return result;
}
