// Output file names: adapting names to the current volume, the temporary file of
// open-entry, the output path under the target directory with its directories,
// and the engine's message boxes.
#include <windows.h>
#include <string.h>

#include <string>
#include <unordered_set>

#include "base/display_record.h"
#include "base/engine_module.h"
#include "base/focus.h"
#include "extract/command_state.h"
#include "extract/file_name_rules.h"
#include "extract/file_names.h"
#include "extract/long_path.h"
#include "extract/progress_dialog.h"
#include "extract/save_report.h"
#include "extract/volume_facts.h"
#include "model/entry_access.h"
#include "vovav/code_page.h"
#include "resources/resource_ids.h"
#include "vovav/host_libs.h"
#include "vovav/process_code_page.h"
#include "vovav/protocol.h"

enum : uint32_t {
    CAPTION_SIZE = 40,
    MESSAGE_TEXT_SIZE = 79,
    ENGINE_TEXT_SIZE = 256,
    TEMP_DIR_MAX = 255,
    TEMP_NAME_ATTEMPTS = 16,
};

// The facts a running command keeps (volume_facts.h).
static struct {
    uint32_t holds;
    bool rulesKnown;
    FileNameRules rules;
    // Every directory of an output path that the command found or made, as
    // the planned path spells it up to that directory: none is looked at
    // again, wherever the entries in between went.
    std::unordered_set<std::string> knownDirs;
} g_facts;

static void ForgetKnownDirectories() {
    std::unordered_set<std::string>().swap(g_facts.knownDirs);
}

static void ForgetVolumeFacts() {
    g_facts.rulesKnown = false;
    ForgetKnownDirectories();
}

void HoldVolumeFacts() {
    if (g_facts.holds++ == 0) ForgetVolumeFacts();
}

void ReleaseVolumeFacts() {
    if (g_facts.holds > 0 && --g_facts.holds == 0) ForgetVolumeFacts();
}

// The file-system rules of the volume that holds the current directory.
static FileNameRules CurrentVolumeRules() {
    if (g_facts.holds && g_facts.rulesKnown) return g_facts.rules;
    char fileSystem[32] = {0};
    FileNameRules rules = RULES_NONE;
    if (GetVolumeInformationA(nullptr, nullptr, 0, nullptr, nullptr, nullptr, fileSystem, sizeof fileSystem)) {
        fileSystem[sizeof fileSystem - 1] = 0;
        rules = RulesForFileSystem(fileSystem);
    }
    if (g_facts.holds) {
        g_facts.rules = rules;
        g_facts.rulesKnown = true;
    }
    return rules;
}

void AdjustFileName(char* name) { AdjustOutputName(name, CurrentVolumeRules(), ProcessCodePage()); }

// A message box owned by the display window, under the localised caption.
static int32_t ShowCaptionedBox(ArchiveDisplay* rec, const char* text, uint16_t style) {
    char caption[CAPTION_SIZE] = {0};
    LOGetString(STR_CAPTION, caption, sizeof caption, 0);
    caption[CharBoundaryPrefix(caption, sizeof caption - 1, ProcessCodePage())] = 0;
    int32_t answer = MessageBoxA(rec->host.displayWindow, text, caption, style);
    // The closed box leaves no active window behind it: the keyboard goes back
    // to the list (a progress dialog still shown stays above it).
    ReturnFocusToView(rec);
    return answer;
}

int32_t ShowEngineText(ArchiveDisplay* rec, const char* text, uint16_t style) {
    return ShowCaptionedBox(rec, text, style);
}

int32_t ShowMessage(ArchiveDisplay* rec, uint32_t textNumber, const char* appended, uint16_t style) {
    // The localised text and the longest path fit together, so nothing is cut.
    char text[MESSAGE_TEXT_SIZE + MAX_PATH + 2] = {0};
    LOGetString(textNumber, text, MESSAGE_TEXT_SIZE, 0);
    text[CharBoundaryPrefix(text, MESSAGE_TEXT_SIZE - 1, ProcessCodePage())] = 0;
    if (appended) AppendWithinCapacity(text, sizeof text, appended, ProcessCodePage());
    // A save goes on past an entry it cannot save: why is told once, at the end.
    if (SaveRunActive()) {
        NoteEntryFailure(text);
        return IDOK;
    }
    return ShowCaptionedBox(rec, text, style);
}

static_assert(OVERWRITE_YES_TO_ALL == OVERWRITE_BUTTON_YES_TO_ALL && OVERWRITE_NO_TO_ALL == OVERWRITE_BUTTON_NO_TO_ALL,
              "the overwrite question's buttons");

// The overwrite question: the text, and Yes, Yes to All, No, No to All and
// Cancel; the dialog answers the button's id.
static INT_PTR CALLBACK OverwriteDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        SetDlgItemTextA(dialog, IDC_OVERWRITE_TEXT, (const char*)lParam);
        char caption[CAPTION_SIZE] = {0};
        LOGetString(STR_CAPTION, caption, sizeof caption, 0);
        caption[CharBoundaryPrefix(caption, sizeof caption - 1, ProcessCodePage())] = 0;
        SetWindowTextA(dialog, caption);
        CenterDialog(dialog);
        MessageBeep(MB_ICONQUESTION);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDYES: case IDNO: case IDCANCEL: case OVERWRITE_BUTTON_YES_TO_ALL: case OVERWRITE_BUTTON_NO_TO_ALL:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Asks whether the existing file of entryName is replaced: IDYES, IDNO or
// IDCANCEL. An answer for all remaining files is kept for the rest of the
// command and answers without asking.
static int32_t AskOverwrite(ArchiveDisplay* rec, const char* entryName) {
    uint32_t overwrite = SaveRunOverwrite();
    if (overwrite == OVERWRITE_ALL) return IDYES;
    if (overwrite == OVERWRITE_NONE) return IDNO;
    char text[MESSAGE_TEXT_SIZE + MAX_PATH + 2] = {0};
    LOGetString(STR_OVERWRITE, text, MESSAGE_TEXT_SIZE, 0);
    text[CharBoundaryPrefix(text, MESSAGE_TEXT_SIZE - 1, ProcessCodePage())] = 0;
    AppendWithinCapacity(text, sizeof text, entryName, ProcessCodePage());
    INT_PTR answer = DialogBoxParamA(g_engineInstance, OVERWRITE_DIALOG_NAME, rec->host.displayWindow,
                                     OverwriteDlgProc, (LPARAM)text);
    if (!CommandAbandoned(rec)) ReturnFocusToView(rec);
    switch (answer) {
    case OVERWRITE_BUTTON_YES_TO_ALL: SetSaveRunOverwrite(OVERWRITE_ALL); return IDYES;
    case OVERWRITE_BUTTON_NO_TO_ALL: SetSaveRunOverwrite(OVERWRITE_NONE); return IDNO;
    case IDYES: case IDNO: return (int32_t)answer;
    default: return IDCANCEL;
    }
}

int32_t ShowEngineMessage(ArchiveDisplay* rec, uint32_t stringId, uint16_t style) {
    char text[ENGINE_TEXT_SIZE] = {0};
    if (LoadStringA(g_engineInstance, stringId, text, sizeof text) <= 0) return 0;
    return ShowCaptionedBox(rec, text, style);
}

// Reserves a temporary name that carries the entry's extension by creating the
// file exclusively: a name that exists already is never reused. The system's
// unique names stay on disk until the end, so that each attempt gets a new one.
uint32_t MakeTempPath(ArchiveDisplay* rec, char* out) {
    char dir[MAX_PATH];
    DWORD dirLength = GetTempPathA(TEMP_DIR_MAX + 1, dir);
    if (dirLength == 0 || dirLength > TEMP_DIR_MAX) return 0;

    char entryName[sizeof rec->viewRequest.name];
    CopyBoundedText(entryName, sizeof entryName, rec->viewRequest.name, ProcessCodePage());
    const char* ext = NameExtension(entryName, ProcessCodePage());

    char made[TEMP_NAME_ATTEMPTS][MAX_PATH];
    int madeCount = 0;
    char reserved[MAX_PATH] = {0};
    for (uint32_t attempt = 0; attempt < TEMP_NAME_ATTEMPTS && !reserved[0]; attempt++) {
        char unique[MAX_PATH];
        if (!GetTempFileNameA(dir, "QTVT", 0, unique)) break;
        unique[MAX_PATH - 1] = 0;
        CopyBoundedText(made[madeCount++], MAX_PATH, unique, ProcessCodePage());

        size_t stem = (size_t)(NameExtension(unique, ProcessCodePage()) - unique);
        if (stem + strlen(ext) > MAX_SHORT_PATH) break;
        char candidate[MAX_PATH];
        memcpy(candidate, unique, stem);
        strcpy(candidate + stem, ext);
        if (lstrcmpiA(candidate, unique) == 0) {
            // The system's own file already has the entry's extension: keep it.
            madeCount--;
            strcpy(reserved, candidate);
            break;
        }
        HANDLE file = CreateFileA(candidate, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            strcpy(reserved, candidate);
            break;
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    for (int i = 0; i < madeCount; i++) DeleteFileA(made[i]);
    if (!reserved[0]) return 0;
    strcpy(out, reserved);
    return 1;
}

// Makes or checks each directory of the planned path in turn; those that the
// running command found or made already are not looked at again. `skipped`
// tells whether any was taken on trust. A directory is made first and only
// looked at when that fails, as one that is there already makes it fail: one
// call for a new directory instead of the look and the creation, and the same
// answers (a file in the way, or one that cannot be made) as looking first.
static bool MakeDirectories(ArchiveDisplay* rec, const OutputPathPlan& plan, bool* skipped) {
    *skipped = false;
    for (uint16_t i = 0; i < plan.dirCount; i++) {
        std::string dir(plan.path, plan.dirEnds[i]);
        if (g_facts.holds && g_facts.knownDirs.count(dir)) {
            *skipped = true;
            continue;
        }
        if (!CreateDirectoryAnyLength(dir.c_str())) {
            DWORD attributes = FileAttributesAnyLength(dir.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                ShowMessage(rec, STR_DIR_CREATE_FAILED, dir.c_str(), MESSAGE_SYSTEM_STOP);
                return false;
            }
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                ShowMessage(rec, STR_FILE_IN_WAY, dir.c_str(), MESSAGE_SYSTEM_STOP);
                return false;
            }
        }
        if (g_facts.holds) g_facts.knownDirs.insert(std::move(dir));
    }
    return true;
}

// The reason why an entry whose file another entry made under a name that
// differs only in letter case is not saved: noted for the save's report.
static void NoteSameNameOtherCase(ArchiveDisplay* rec) {
    char text[ENGINE_TEXT_SIZE] = {0};
    if (LoadStringA(g_engineInstance, IDS_SAME_NAME_OTHER_CASE, text, sizeof text) <= 0) return;
    if (SaveRunActive()) NoteEntryFailure(text);
    else ShowCaptionedBox(rec, text, MESSAGE_WARNING);
}

static HANDLE CreateOutputFile(const char* path, DWORD disposition) { return CreateFileAnyLength(path, disposition); }

// The full path of the last output, which may be longer than the record's
// extractPath holds; extractPath gets it when it fits, else stays empty.
static char g_outputPath[MAX_OUTPUT_PATH + 1];

const char* LastOutputPath() { return g_outputPath; }

static void KeepOutputPath(char* pathBuffer, const char* output) {
    CopyBoundedText(g_outputPath, sizeof g_outputPath, output, ProcessCodePage());
    size_t length = strlen(output);
    if (length < MAX_PATH) memcpy(pathBuffer, output, length + 1);
    else pathBuffer[0] = 0;
}

ExtractResult BuildTargetPath(ArchiveDisplay* rec, char* name, ExtractMode mode, const EntryRange& range,
                              char* pathBuffer, uint32_t storageCopy, HANDLE* file) {
    *file = nullptr;
    // The output path is composed apart, so targetDir itself never changes.
    char output[MAX_OUTPUT_PATH + 1];
    char entryName[MAX_PATH] = {0};
    g_outputPath[0] = 0;
    if (mode == EXTRACT_OPEN) {
        if (strnlen(name, MAX_PATH) > MAX_SHORT_PATH) {
            ShowMessage(rec, STR_FILE_CREATE_FAILED, nullptr, MESSAGE_WARNING);
            return EXTRACT_ENDED;
        }
        strcpy(output, name);
    } else {
        char nameCopy[256];
        CopyBoundedText(nameCopy, sizeof nameCopy, name, ProcessCodePage());
        name[0] = 0;
        GetEntryField(range, name, ARCF_PATH, 1);
        char dirText[256];
        CopyBoundedText(dirText, sizeof dirText, name, ProcessCodePage());

        OutputPathPlan plan;
        if (PlanOutputPath(rec->targetDir, dirText, nameCopy, CurrentVolumeRules(), ProcessCodePage(), &plan) !=
            PLAN_OK) {
            ShowMessage(rec, STR_FILE_CREATE_FAILED, nullptr, MESSAGE_WARNING);
            return EXTRACT_ENDED;
        }
        // A storage is copied by the viewer library, which takes paths of the
        // system's usual length only.
        if (storageCopy && strlen(plan.path) > MAX_SHORT_PATH) {
            ShowMessage(rec, STR_FILE_CREATE_FAILED, nullptr, MESSAGE_WARNING);
            return EXTRACT_ENDED;
        }
        bool skipped;
        if (!MakeDirectories(rec, plan, &skipped)) return EXTRACT_ENDED;
        strcpy(output, plan.path);
        CopyBoundedText(entryName, sizeof entryName, plan.path + plan.nameStart, ProcessCodePage());

        // A file that is not there yet is created at once: one look at its
        // directory instead of the check and then the creation. Only when
        // something is in the way is it looked at, and the question asked.
        if (!storageCopy) {
            HANDLE created = CreateOutputFile(output, CREATE_NEW);
            if (created == INVALID_HANDLE_VALUE && skipped && GetLastError() == ERROR_PATH_NOT_FOUND) {
                // A directory taken on trust has gone meanwhile: every one is
                // looked at again, as without the command's knowledge.
                ForgetKnownDirectories();
                if (!MakeDirectories(rec, plan, &skipped)) return EXTRACT_ENDED;
                created = CreateOutputFile(output, CREATE_NEW);
            }
            if (created != INVALID_HANDLE_VALUE) {
                KeepOutputPath(pathBuffer, output);
                NoteFileMade(output);
                *file = created;
                return EXTRACT_DONE;
            }
        }
    }

    DWORD existing = mode == EXTRACT_SAVE ? FileAttributesAnyLength(output) : INVALID_FILE_ATTRIBUTES;
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY)) {
        // A directory of that name (another entry's) is in the way: no file
        // can replace it, and keeping it does not save this entry.
        ShowMessage(rec, STR_FILE_CREATE_FAILED, nullptr, MESSAGE_WARNING);
        return EXTRACT_ENDED;
    }
    if (existing != INVALID_FILE_ATTRIBUTES && FileMadeBySave(output) == MADE_OTHER_CASE) {
        // An earlier entry of the archive made this file under a name that
        // differs only in letter case: the volume holds one file for both, and
        // replacing or keeping it would lose one of them. The earlier stays;
        // this one is reported as not saved.
        NoteSameNameOtherCase(rec);
        return EXTRACT_ENDED;
    }
    if (existing != INVALID_FILE_ATTRIBUTES) {
        int32_t answer = AskOverwrite(rec, entryName);
        if (CommandAbandoned(rec)) return EXTRACT_ENDED;
        if (answer == IDNO) {
            NoteEntryKept();
            return EXTRACT_KEPT_EXISTING;
        }
        if (answer != IDYES) return EXTRACT_CANCELLED;
    }

    KeepOutputPath(pathBuffer, output);
    if (mode == EXTRACT_SAVE) NoteFileMade(output);
    if (storageCopy) return EXTRACT_DONE;

    HANDLE created = CreateOutputFile(output, CREATE_ALWAYS);
    if (created == INVALID_HANDLE_VALUE) {
        ShowMessage(rec, STR_FILE_CREATE_FAILED, nullptr, MESSAGE_WARNING);
        return EXTRACT_ENDED;
    }
    *file = created;
    return EXTRACT_DONE;
}
