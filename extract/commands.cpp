// The save and open commands: choosing the target directory, saving all or the
// selected entries, and opening the entry under the caret. Each runs its
// extractions between creating and destroying the progress dialog.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <direct.h>
#include <stddef.h>
#include <string.h>

#include "base/display_record.h"
#include "base/engine_module.h"
#include "extract/command_state.h"
#include "extract/commands.h"
#include "extract/extraction.h"
#include "extract/file_name_rules.h"
#include "extract/file_names.h"
#include "extract/progress_dialog.h"
#include "extract/save_report.h"
#include "extract/volume_facts.h"
#include "model/selection_buffer.h"
#include "resources/resource_ids.h"
#include "vovav/host_libs.h"
#include "vovav/process_code_page.h"
#include "vovav/protocol.h"

enum : uint32_t {
    // The system's folder picker in its resizable form, with a button for a
    // new folder and a box for a typed path; only folders of the file system.
    PICKER_FLAGS = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX,
    PICKER_FLAGS_WITHOUT_COM = BIF_RETURNONLYFSDIRS | BIF_EDITBOX,
    TITLE_SIZE = 40,
    DIR_BUFFER_SIZE = 256,
};

// The folder saved into last in this process: the next choice starts there.
static char g_lastTarget[DIR_BUFFER_SIZE];

static void RestoreCurrentDirectory(const char* saved) {
    if (!saved[0]) return;
    _chdrive(((uint8_t)saved[0] | 0x20) - 0x60);
    _chdir(saved);
}

// What the picker's path box held when OK was pressed: the system hands back
// the folder selected in the tree, which a path typed into the box overrides.
static struct {
    HWND pathBox;
    WNDPROC pickerProc;
    bool confirmed;
    char typed[MAX_PATH];
} g_picker;

static BOOL CALLBACK FindPathBox(HWND child, LPARAM) {
    char cls[16];
    if (!GetClassNameA(child, cls, sizeof cls) || lstrcmpiA(cls, "Edit") != 0) return TRUE;
    g_picker.pathBox = child;
    return FALSE;
}

enum : UINT { PICKER_SHOW_START = WM_APP + 0x51 };

// Selects the start folder in the tree, by its item list (the form the system
// takes everywhere), and puts its whole path in the box, which OK then takes
// as it is, also where the tree cannot show a folder that deep.
static void ShowStart(HWND picker, const char* start) {
    if (!start || !start[0]) return;
    PIDLIST_ABSOLUTE folder = ILCreateFromPathA(start);
    if (folder) {
        SendMessageA(picker, BFFM_SETSELECTIONA, FALSE, (LPARAM)folder);
        ILFree(folder);
    } else {
        SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, (LPARAM)start);
    }
    if (g_picker.pathBox) SetWindowTextA(g_picker.pathBox, start);
}

static LRESULT CALLBACK PickerProc(HWND picker, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Once the picker has filled its tree and selected what it selects first.
    if (msg == PICKER_SHOW_START) {
        ShowStart(picker, (const char*)lParam);
        return 0;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK && g_picker.pathBox) {
        g_picker.confirmed = true;
        GetWindowTextA(g_picker.pathBox, g_picker.typed, sizeof g_picker.typed);
    }
    return CallWindowProcA(g_picker.pickerProc, picker, msg, wParam, lParam);
}

// Once the picker is up, it shows the folder it starts in, and its OK is
// watched for the path box's text.
static int CALLBACK PickerCallback(HWND picker, UINT msg, LPARAM, LPARAM start) {
    if (msg != BFFM_INITIALIZED) return 0;
    EnumChildWindows(picker, FindPathBox, 0);
    ShowStart(picker, (const char*)start);
    if (!g_picker.pathBox) return 0;
    g_picker.pickerProc = (WNDPROC)SetWindowLongPtrA(picker, GWLP_WNDPROC, (LONG_PTR)PickerProc);
    PostMessageA(picker, PICKER_SHOW_START, 0, start);
    return 0;
}

// The folder the user meant: a full path typed into the box, or a name typed
// there for a folder in the one selected (made when it is not there yet);
// the box still showing the selected folder's own name means that folder.
// False, with the reason shown, when the typed folder cannot be made.
static bool TypedFolder(ArchiveDisplay* rec, const char* selected, const char* selectedName, char* chosen,
                        size_t capacity) {
    const char* typed = g_picker.typed;
    if (!g_picker.confirmed || !typed[0] || strcmp(typed, selectedName) == 0) return true;
    char folder[MAX_PATH];
    bool full = (typed[0] && typed[1] == ':') || (typed[0] == '\\' && typed[1] == '\\');
    if (full) {
        CopyBoundedText(folder, sizeof folder, typed, ProcessCodePage());
    } else {
        CopyBoundedText(folder, sizeof folder, selected, ProcessCodePage());
        size_t n = strlen(folder);
        if (n && folder[n - 1] != '\\') AppendWithinCapacity(folder, sizeof folder, "\\", ProcessCodePage());
        AppendWithinCapacity(folder, sizeof folder, typed, ProcessCodePage());
    }
    char full_[MAX_PATH];
    DWORD n = GetFullPathNameA(folder, sizeof full_, full_, nullptr);
    if (n == 0 || n >= sizeof full_) return false;
    DWORD attributes = GetFileAttributesA(full_);
    if (attributes == INVALID_FILE_ATTRIBUTES && !CreateDirectoryA(full_, nullptr)) {
        ShowMessage(rec, STR_DIR_CREATE_FAILED, full_, MESSAGE_SYSTEM_STOP);
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ShowMessage(rec, STR_FILE_IN_WAY, full_, MESSAGE_SYSTEM_STOP);
        return false;
    }
    CopyBoundedText(chosen, capacity, full_, ProcessCodePage());
    return true;
}

static void RememberTargetDir(const char* dir) { CopyBoundedText(g_lastTarget, sizeof g_lastTarget, dir, ProcessCodePage()); }

uint16_t ChooseTargetDir(ArchiveDisplay* rec) {
    char saved[DIR_BUFFER_SIZE];
    DWORD savedLength = GetCurrentDirectoryA(sizeof saved, saved);
    if (savedLength == 0 || savedLength >= sizeof saved) saved[0] = 0;

    char title[TITLE_SIZE] = {0};
    LOGetString(STR_SAVE_TITLE, title, sizeof title, 0);
    title[sizeof title - 1] = 0;

    // The start: the folder used last, else the current directory. The picker
    // writes into buffers of its own: the record may be gone when a close
    // arrived while it ran.
    char start[DIR_BUFFER_SIZE];
    CopyBoundedText(start, sizeof start, g_lastTarget[0] ? g_lastTarget : saved, ProcessCodePage());
    char display[MAX_PATH] = {0};
    BROWSEINFOA bi;
    memset(&bi, 0, sizeof bi);
    bi.hwndOwner = rec->host.displayWindow;
    bi.pszDisplayName = display;
    bi.lpszTitle = title;
    bi.lpfn = PickerCallback;
    bi.lParam = (LPARAM)start;
    // The picker's resizable form needs the thread in a single-threaded
    // apartment; a thread that is in another keeps the plain form.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    bi.ulFlags = com == RPC_E_CHANGED_MODE ? PICKER_FLAGS_WITHOUT_COM : PICKER_FLAGS;
    g_picker = {};
    PIDLIST_ABSOLUTE picked = SHBrowseForFolderA(&bi);
    char chosen[MAX_PATH] = {0};
    bool confirmed = picked && SHGetPathFromIDListA(picked, chosen) && chosen[0];
    if (picked) CoTaskMemFree(picked);
    if (SUCCEEDED(com)) CoUninitialize();
    RestoreCurrentDirectory(saved);
    if (CommandAbandoned(rec)) return 0;
    display[sizeof display - 1] = 0;
    if (confirmed) confirmed = TypedFolder(rec, chosen, display, chosen, sizeof chosen);

    rec->targetDir[0] = 0;
    // A folder whose path leaves no room for a name in it is not taken.
    if (!confirmed || strlen(chosen) + 1 >= sizeof rec->targetDir) return 0;
    CopyBoundedText(rec->targetDir, sizeof rec->targetDir - 1, chosen, ProcessCodePage());
    size_t length = strlen(rec->targetDir);
    if (rec->targetDir[length - 1] != '\\') {
        rec->targetDir[length] = '\\';
        rec->targetDir[length + 1] = 0;
    }
    RememberTargetDir(rec->targetDir);
    return 1;
}

// One command at a time in the process, whichever view it belongs to. A command
// can only arrive while another runs from inside that one's nested loops (its
// message box or save dialog waits for the user, or a host thread sends it);
// run there, it would freeze the first until it ended, and share the screen
// and the user's attention with it. It is refused with a message instead.
static bool RefusedWhileAnotherRuns(ArchiveDisplay* rec) {
    if (!AnyCommandRunning()) return false;
    ShowEngineMessage(rec, IDS_COMMAND_RUNNING, MESSAGE_INFORMATION);
    return true;
}

// The host's target for this command (OPT_ARCTARGET), emptied once taken so
// that the next command asks again. False when the host gave none.
static bool TakeSaveTarget(ArchiveDisplay* rec, SaveTarget* target) {
    memset(target, 0, sizeof *target);
    rec->host.getOption(&rec->host, OPT_ARCTARGET, 0, target);
    if (target->size != SAVE_TARGET_SIZE) return false;
    target->targetDir[sizeof target->targetDir - 1] = 0;
    SaveTarget none;
    memset(&none, 0, sizeof none);
    rec->host.setOption(&rec->host, OPT_ARCTARGET, 0, &none);
    return true;
}

// The directory to save into: the host's, or the user's choice.
static bool TargetDirectory(ArchiveDisplay* rec, const SaveTarget* given) {
    if (!given || !given->targetDir[0]) return ChooseTargetDir(rec) != 0;
    CopyBoundedText(rec->targetDir, sizeof rec->targetDir - 1, given->targetDir, ProcessCodePage());
    size_t length = strlen(rec->targetDir);
    if (rec->targetDir[length - 1] != '\\') {
        rec->targetDir[length] = '\\';
        rec->targetDir[length + 1] = 0;
    }
    RememberTargetDir(rec->targetDir);
    return true;
}

// Saves the entries of the given list positions in order, past every entry
// that cannot be saved, until the last or the user's Cancel; then the dialog
// goes and the report tells what was not saved. False when the view was closed
// meanwhile.
static bool SavePositions(ArchiveDisplay* rec, CommandGuard& guard, const uint32_t* positions, int32_t count,
                          const SaveTarget* given) {
    VolumeFactsHold facts;
    BeginSaveRun((uint32_t)count, given);
    CreateProgressDialog(rec);
    bool stopped = false;
    for (int32_t i = 0; i < count; i++) {
        uint32_t position = positions ? positions[i] : (uint32_t)i;
        rec->curEntry = (uint16_t)SendMessageA(rec->listBox, LB_GETITEMDATA, (WPARAM)position, 0);
        ExtractResult result = ExtractEntry(rec, EXTRACT_SAVE);
        if (guard.abandoned) {
            AbandonSaveRun();
            return false;
        }
        if (!FinishSaveEntry(rec, result)) {
            stopped = true;
            break;
        }
    }
    DestroyProgressDialog(rec);
    EndSaveRun(rec, stopped);
    return !guard.abandoned;
}

uint16_t SaveAll(ArchiveDisplay* rec) {
    if (rec->busy || RefusedWhileAnotherRuns(rec)) return 0;
    CommandGuard guard;
    BeginCommand(rec, &guard);
    guard.userCommand = true;
    SaveTarget target;
    const SaveTarget* given = TakeSaveTarget(rec, &target) ? &target : nullptr;
    if (TargetDirectory(rec, given) && !guard.abandoned)
        SavePositions(rec, guard, nullptr, (int16_t)rec->entryCount, given);
    EndCommand(&guard);
    return 0;
}

void SaveSelection(ArchiveDisplay* rec) {
    if (rec->busy || RefusedWhileAnotherRuns(rec)) return;
    // Filled before the command starts: a command that runs already and holds
    // the buffer locked keeps it.
    uint16_t count = 0;
    const uint32_t* positions = LockSelectedPositions(rec, &count);
    if (!positions) return;

    CommandGuard guard;
    BeginCommand(rec, &guard);
    guard.userCommand = true;
    guard.lockedSelection = rec->selectionBuf;

    SaveTarget target;
    const SaveTarget* given = TakeSaveTarget(rec, &target) ? &target : nullptr;
    if (TargetDirectory(rec, given) && !guard.abandoned) SavePositions(rec, guard, positions, count, given);
    if (!guard.abandoned) {
        GlobalUnlock(guard.lockedSelection);
        guard.lockedSelection = nullptr;
    }
    EndCommand(&guard);
}

void OpenEntry(ArchiveDisplay* rec) {
    LRESULT count = SendMessageA(rec->listBox, LB_GETCOUNT, 0, 0);
    uint16_t caret = (uint16_t)SendMessageA(rec->listBox, LB_GETCARETINDEX, 0, 0);
    // An empty list has no entry under the caret.
    if (count <= 0 || caret >= count) return;
    if (RefusedWhileAnotherRuns(rec)) return;
    rec->curEntry = (uint16_t)SendMessageA(rec->listBox, LB_GETITEMDATA, caret, 0);

    CommandGuard guard;
    BeginCommand(rec, &guard);
    guard.userCommand = true;
    CreateProgressDialog(rec);
    ExtractResult result = ExtractEntry(rec, EXTRACT_OPEN);
    if (!guard.abandoned && result == EXTRACT_DONE) NotifyHost(rec, DEN_VIEWFILE, 0, (LPARAM)&rec->viewRequest);
    if (!guard.abandoned) DestroyProgressDialog(rec);
    EndCommand(&guard);
}
