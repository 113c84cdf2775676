// The save and open commands: choosing the target directory, saving all or the
// selected entries, and opening the entry under the caret. Each runs its
// extractions between creating and destroying the progress dialog.
#include <windows.h>
#include <commdlg.h>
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
    SAVE_DIALOG_STRUCT_SIZE = 76,    // the structure without the fields added for the Explorer layout
    SAVE_DIALOG_FLAGS = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_NOVALIDATE | OFN_PATHMUSTEXIST |
                        OFN_NOTESTFILECREATE,
    FILTER_TEXT_SIZE = 80,
    TITLE_SIZE = 40,
    DIR_BUFFER_SIZE = 256,
    CONTROL_FILE_LIST = 0x460,
    CONTROL_FILE_NAME = 0x480,
};
static_assert(offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(void*) == SAVE_DIALOG_STRUCT_SIZE,
              "the 76-byte form of the save dialog's structure");
static_assert(SAVE_DIALOG_FLAGS == 0x10924, "save dialog flags");

// The save dialog serves as a directory chooser: only the drive and the
// directory can be picked.
static UINT_PTR CALLBACK TargetDirHook(HWND dialog, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        EnableWindow(GetDlgItem(dialog, CONTROL_FILE_LIST), FALSE);
        EnableWindow(GetDlgItem(dialog, CONTROL_FILE_NAME), FALSE);
    }
    return FALSE;
}

static void RestoreCurrentDirectory(const char* saved) {
    if (!saved[0]) return;
    _chdrive(((uint8_t)saved[0] | 0x20) - 0x60);
    _chdir(saved);
}

uint16_t ChooseTargetDir(ArchiveDisplay* rec) {
    // "description\0*.*\0\0"
    char filter[FILTER_TEXT_SIZE + 6] = {0};
    LOGetString(STR_SAVE_FILTER, filter, FILTER_TEXT_SIZE, 0);
    filter[FILTER_TEXT_SIZE - 1] = 0;
    size_t descLength = strlen(filter);
    memcpy(filter + descLength + 1, "*.*", 4);
    filter[descLength + 5] = 0;

    char saved[DIR_BUFFER_SIZE];
    DWORD savedLength = GetCurrentDirectoryA(sizeof saved, saved);
    if (savedLength == 0 || savedLength >= sizeof saved) saved[0] = 0;

    char title[TITLE_SIZE] = {0};
    LOGetString(STR_SAVE_TITLE, title, sizeof title, 0);
    title[sizeof title - 1] = 0;

    // The dialog writes into a buffer of its own: the record may be gone when
    // a close arrived while the dialog ran.
    char chosen[DIR_BUFFER_SIZE] = {0};
    rec->targetDir[0] = 0;
    OPENFILENAMEA ofn;
    memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = SAVE_DIALOG_STRUCT_SIZE;
    ofn.hwndOwner = rec->host.displayWindow;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = chosen;
    ofn.nMaxFile = sizeof chosen;
    ofn.lpstrInitialDir = saved;
    ofn.lpstrTitle = title;
    ofn.Flags = SAVE_DIALOG_FLAGS;
    ofn.lpfnHook = TargetDirHook;
    BOOL confirmed = GetSaveFileNameA(&ofn);
    if (CommandAbandoned(rec)) {
        RestoreCurrentDirectory(saved);
        return 0;
    }

    chosen[sizeof chosen - 1] = 0;
    if (ofn.nFileOffset > 0 && ofn.nFileOffset < sizeof chosen) {
        chosen[ofn.nFileOffset] = 0;
        CopyBoundedText(rec->targetDir, sizeof rec->targetDir, chosen, ProcessCodePage());
    } else {
        // The directory the dialog was left in.
        DWORD length = GetCurrentDirectoryA(DIR_BUFFER_SIZE, rec->targetDir);
        if (length == 0 || length >= DIR_BUFFER_SIZE) rec->targetDir[0] = 0;
    }
    size_t length = strlen(rec->targetDir);
    if ((length == 0 || rec->targetDir[length - 1] != '\\') && length + 1 < sizeof rec->targetDir) {
        rec->targetDir[length] = '\\';
        rec->targetDir[length + 1] = 0;
    }

    RestoreCurrentDirectory(saved);
    return confirmed ? 1 : 0;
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
