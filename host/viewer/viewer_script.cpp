#include "host/viewer/viewer_script.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <shlobj.h>

#include <set>

#include "host/chunks/qtvch.h"
#include "host/formats/script_text.h"
#include "host/viewer/viewer_app.h"
#include "host/viewlib/qtvvw.h"
#include "vovav/protocol.h"

namespace {

HHOOK g_cbtHook;
HWND g_answerTarget;

// What the answers did, for the scripted run's report.
struct AnswerLog {
    std::string saveDirectory;      // the save dialog is answered with it while set
    int saveDialogs = 0;
    int overwriteQuestions = 0;
    int errorMessages = 0;
    int saveAnswers = 0;            // save dialogs answered for the current request
};
AnswerLog g_log;

// A dialog being created gets its answer once its own modal loop runs, that is,
// after it has been set up: the answer waits in the queue until then.
LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && g_answerTarget) {
        char cls[16];
        if (GetClassNameA((HWND)wParam, cls, sizeof cls) && strcmp(cls, "#32770") == 0)
            PostMessageA(g_answerTarget, WM_SCRIPT_ANSWER, wParam, 0);
    }
    return CallNextHookEx(g_cbtHook, code, wParam, lParam);
}

void Press(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

// The texts of a message box's static controls, joined.
std::string DialogText(HWND dialog) {
    std::string text;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[16];
        if (!GetClassNameA(child, cls, sizeof cls) || lstrcmpiA(cls, "Static") != 0) continue;
        char buf[1024];
        if (GetWindowTextA(child, buf, sizeof buf) > 0) {
            if (!text.empty()) text += ' ';
            text += buf;
        }
    }
    return text;
}

bool IsProgressDialog(HWND dialog) { return GetDlgItem(dialog, 105) && GetDlgItem(dialog, 106); }
// The save dialog, in the standard and in the Explorer layout: its file name field.
HWND FileNameField(HWND dialog) {
    HWND field = GetDlgItem(dialog, 0x480);
    return field ? field : GetDlgItem(dialog, 0x47C);
}

BOOL CALLBACK SweepOne(HWND window, LPARAM param) {
    char cls[16];
    bool dialog = GetClassNameA(window, cls, sizeof cls) && strcmp(cls, "#32770") == 0;
    if (dialog && IsWindowVisible(window) && IsWindowEnabled(window)) AnswerDialog((ViewerApp*)param, window);
    return TRUE;
}

uint32_t SortByName(const std::string& name) {
    if (name == "internal") return SORT_INTERNAL;
    if (name == "name") return SORT_NAME;
    if (name == "size") return SORT_SIZE;
    if (name == "date") return SORT_DATETIME;
    return 0;
}

// "C:\dir\" on a command line arrives as C:\dir" (the backslash escapes the
// quote): a directory keeps no quote at its end.
void TrimDirectory(std::string* dir) {
    while (!dir->empty() && dir->back() == '"') dir->pop_back();
}

// Text of the archive (names, paths, the reasons that hold them) as stderr
// shows it: control characters as the same backslash escapes as on stdout, so
// a hostile name cannot act on the terminal or forge a line. Backslashes are
// the paths' separators and stay as they are.
std::string Shown(const std::string& text) { return EscapeControls(text, GetACP() == CP_UTF8, false); }

}  // namespace

const char* ViewerUsage() {
    return "usage: viewer.exe [ARCHIVE] [options]\n"
           "  without ARCHIVE the demo archive is shown\n"
           "  --version                        the version, on stdout\n"
           "  --sort internal|name|size|date   the list's order\n"
           "  --demo-entries N                 entries of the demo archive (default 3000)\n"
           "  --trace                          the engine's notifications on stderr\n"
           "  --timing                         the time until the first entries reach the engine, on stderr\n"
           "scripted use (the viewer reads the whole archive, runs these and exits):\n"
           "  --screenshot FILE.bmp            the window as shown\n"
           "  --list                           every entry as tab-separated text on stdout\n"
           "  --print-preview DIR              every page of the list as DIR\\page-NNN.bmp\n"
           "  --save-all DIR                   saves every entry under DIR (existing files are kept)\n"
           "  --open NAME                      opens the entry NAME (or DIR/NAME)\n"
           "  --properties NAME                every field of the entry NAME (or DIR/NAME), one a line\n"
           "  --folder PATH                    the actions take the files of folder PATH (\"/\" the root)\n"
           "  --part N                         of a folder shown in parts, part N (default 1)\n"
           "  --tree                           the folder tree on stdout: path, files and parts of each folder\n"
           "  --drop ARCHIVE                   ARCHIVE is dropped on the window before the actions\n"
           "  --find TEXT                      the actions take every file whose path holds TEXT\n"
           "  --enter NAME                     opens the archive entry NAME in the viewer; the actions take it\n"
           "  --back                           after --enter, back to the outer archive\n";
}

bool ParseViewerOptions(int argc, char** argv, ViewerOptions* o, std::string* error) {
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // An option's value is never empty: "--open ''" would otherwise
        // leave the run without its action and start the window for a person.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc || !argv[i + 1][0]) {
                *error = a + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h" || a == "/?") {
            o->help = true;
        } else if (a == "--version") {
            o->version = true;
        } else if (a == "--trace") {
            o->trace = true;
        } else if (a == "--timing") {
            o->timing = true;
        } else if (a == "--list") {
            o->list = true;
        } else if (a == "--screenshot") {
            if (!value(&o->screenshot)) return false;
        } else if (a == "--print-preview") {
            if (!value(&o->printPreview)) return false;
            TrimDirectory(&o->printPreview);
        } else if (a == "--save-all") {
            if (!value(&o->saveAll)) return false;
            TrimDirectory(&o->saveAll);
        } else if (a == "--open") {
            if (!value(&o->openName)) return false;
        } else if (a == "--properties") {
            if (!value(&o->properties)) return false;
        } else if (a == "--folder") {
            if (!value(&o->folder)) return false;
            TrimDirectory(&o->folder);
            o->folderGiven = true;
        } else if (a == "--part") {
            if (!value(&v)) return false;
            char* end = nullptr;
            unsigned long n = strtoul(v.c_str(), &end, 10);
            if (v.empty() || *end || n < 1 || n > 0xFFFFFFFEul) {
                *error = "--part takes a number from 1";
                return false;
            }
            o->part = (uint32_t)(n - 1);
        } else if (a == "--tree") {
            o->tree = true;
        } else if (a == "--drop") {
            if (!value(&o->drop)) return false;
        } else if (a == "--find") {
            if (!value(&o->find)) return false;
        } else if (a == "--enter") {
            if (!value(&o->enter)) return false;
        } else if (a == "--back") {
            o->back = true;
        } else if (a == "--sort") {
            if (!value(&v)) return false;
            o->sortOrder = SortByName(v);
            if (!o->sortOrder) {
                *error = "--sort takes internal, name, size or date, not " + v;
                return false;
            }
        } else if (a == "--demo-entries") {
            if (!value(&v)) return false;
            char* end = nullptr;
            unsigned long n = strtoul(v.c_str(), &end, 10);
            if (v.empty() || *end || n > 32767) {
                *error = "--demo-entries takes a number from 0 to 32767";
                return false;
            }
            o->demoEntries = (uint32_t)n;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            *error = "unknown option " + a;
            return false;
        } else if (o->archive.empty()) {
            o->archive = a;
        } else {
            *error = "only one archive can be shown";
            return false;
        }
    }
    return true;
}

void StartDialogAnswers(ViewerApp* app) {
    g_answerTarget = app->view.frame;
    if (!g_cbtHook) g_cbtHook = SetWindowsHookExA(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
    SetTimer(app->view.frame, SCRIPT_SWEEP_TIMER, 1000, nullptr);
}

void StopDialogAnswers() {
    if (g_cbtHook) UnhookWindowsHookEx(g_cbtHook);
    g_cbtHook = nullptr;
    if (g_answerTarget) KillTimer(g_answerTarget, SCRIPT_SWEEP_TIMER);
    g_answerTarget = nullptr;
}

// The save dialog gets the target directory (with a file name, which the engine
// cuts off) the first time and Cancel after that, so a dialog that refuses the
// answer cannot hold the run; the overwrite question gets No; every other
// message box gets OK and is reported.
void AnswerDialog(ViewerApp* app, HWND dialog) {
    (void)app;
    if (!IsWindow(dialog) || !IsWindowEnabled(dialog) || IsProgressDialog(dialog)) return;
    HWND nameField = FileNameField(dialog);
    if (nameField) {
        if (g_log.saveAnswers++ == 0 && !g_log.saveDirectory.empty()) {
            std::string answer = g_log.saveDirectory;
            if (answer.back() != '\\') answer += '\\';
            answer += "target";
            SetWindowTextA(nameField, answer.c_str());
            g_log.saveDialogs++;
            Press(dialog, IDOK);
        } else {
            WriteStderr("the save dialog did not take the directory; cancelled\n");
            Press(dialog, IDCANCEL);
        }
        return;
    }
    std::string text = DialogText(dialog);
    if (GetDlgItem(dialog, IDNO)) {
        g_log.overwriteQuestions++;
        Press(dialog, GetDlgItem(dialog, OVERWRITE_BUTTON_NO_TO_ALL) ? (int)OVERWRITE_BUTTON_NO_TO_ALL : IDNO);
        return;
    }
    g_log.errorMessages++;
    WriteStderr("message: " + text + "\n");
    Press(dialog, GetDlgItem(dialog, IDOK) ? IDOK : IDCANCEL);
}

void SweepDialogs(ViewerApp* app) { EnumThreadWindows(GetCurrentThreadId(), SweepOne, (LPARAM)app); }

namespace {

// Lets every waiting message run, paints included.
void Settle(ViewerApp* app) {
    RedrawWindow(app->view.frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN |
                                                        RDW_UPDATENOW);
    for (int round = 0; round < 3; round++) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        GdiFlush();
        // The display server shows what was drawn a moment later.
        Sleep(150);
    }
}

}  // namespace

namespace {

// Hands the window a dropped file the way the shell does: a DROPFILES block
// with the path behind it, which the window's own handler reads and frees.
// True when the window then shows it.
bool DropFile(ViewerApp* app, const std::string& path) {
    std::string file = FullPathOf(path);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + file.size() + 2);
    if (!block) return false;
    DROPFILES* d = (DROPFILES*)GlobalLock(block);
    d->pFiles = sizeof(DROPFILES);
    memcpy((char*)d + sizeof(DROPFILES), file.c_str(), file.size() + 1);
    GlobalUnlock(block);
    SendMessageA(app->view.frame, WM_DROPFILES, (WPARAM)block, 0);
    return app->view.archivePath == file;
}

// Reads the whole archive and shows the chosen folder's part; false with a
// reason on stderr when there is no such folder.
bool ChooseFolder(ViewerApp* app, const ViewerOptions& o) {
    ProduceAll(&app->view);
    SyncFolderPane(app, true);
    TreeNode node;
    if (!FindFolderNode(app, o.folder, o.part, &node)) {
        WriteStderr("folder: the archive has no folder " + o.folder +
                    (o.part ? " with a part " + std::to_string(o.part + 1) : std::string()) + "\n");
        return false;
    }
    std::string error;
    if (!SelectNode(app, node, &error)) {
        WriteStderr("folder: " + error + "\n");
        return false;
    }
    return true;
}

// Opens an archive entry as a double click does and shows it in the viewer;
// with --back goes back to the outer archive. The extracted copy's path goes
// to stderr: it is gone once the viewer has left the inner archive.
bool EnterEntry(ViewerApp* app, const ViewerOptions& o) {
    ProduceAll(&app->view);
    std::string error;
    int before = app->viewFileNotes;
    if (!SelectEntryNamed(app, o.enter, &error) ||
        (SendEngine(&app->view, DEM_OPENENTRY), app->viewFileNotes == before)) {
        WriteStderr("enter: " + (error.empty() ? "the engine did not hand over an extracted file" : error) + "\n");
        return false;
    }
    std::string path = app->lastViewedPath;
    if (!EnterArchive(app, path, app->lastViewedName, &error)) {
        WriteStderr("enter: " + error + "\n");
        return false;
    }
    WriteStderr("enter: " + Shown(app->lastViewedName) + " is shown from " + Shown(path) + "\n");
    if (o.back) {
        ProduceAll(&app->view);
        if (!BackToOuterArchive(app, &error)) {
            WriteStderr("back: " + error + "\n");
            return false;
        }
        WriteStderr("back: " + Shown(ShownArchiveName(app)) + " is shown again\n");
    }
    return true;
}

}  // namespace

int RunScript(ViewerApp* app, const ViewerOptions& o) {
    int failures = 0;
    if (!o.drop.empty() && !DropFile(app, o.drop)) failures++;
    if (!o.enter.empty() && !EnterEntry(app, o)) return 1;
    if (o.folderGiven && !ChooseFolder(app, o)) return 1;
    if (!o.find.empty()) {
        // The whole archive is searched: it is read to its end first.
        ProduceAll(&app->view);
        SyncFolderPane(app, true);
        std::string error;
        if (!RunFind(app, o.find, &error)) {
            WriteStderr("find: " + error + "\n");
            return 1;
        }
    }
    // Printing every entry makes the engine read the rest of the archive itself,
    // through the host's read-ahead, so the preview comes before the host has
    // produced everything.
    if (!o.printPreview.empty()) {
        CreateDirectoryA(o.printPreview.c_str(), nullptr);
        // Every entry: of an archive larger than one list, part after part.
        std::string error;
        int pages = PrintPreview(app, o.printPreview, &error);
        if (pages < 0) {
            WriteStderr("print preview: " + error + "\n");
            failures++;
        } else {
            WriteStderr("print preview: " + std::to_string(pages) + " page(s)\n");
        }
    }
    ProduceAll(&app->view);
    SyncFolderPane(app, true);
    UpdateStatus(app);
    NoteArchiveRead(app, -1);
    // A list that ends before the archive does is not the whole archive: the
    // run goes on with what could be read, and its exit status says so.
    CHKitFilterStatus read;
    CHKitGetStatus(app->view.filter, &read);
    read.message[sizeof read.message - 1] = 0;
    if (read.damaged) {
        WriteStderr(std::string("archive: ") + (read.message[0] ? Shown(read.message) : "not every entry could be read") +
                    "\n");
        failures++;
    } else if (read.message[0]) {
        // What the status line tells besides: an archive without files,
        // entries refused, names shown otherwise.
        WriteStderr("archive: " + Shown(read.message) + "\n");
    }

    if (o.tree) WriteFolderTree(app, WriteStdout);
    uint32_t indexBytes = 0, indexed = CHKitFolderIndexSize(app->archive, &indexBytes);
    if (o.timing && indexed > 0)
        WriteStderr("timing: the folder index holds " + std::to_string(indexed) + " entries in " +
                    std::to_string(indexBytes) + " bytes, " + std::to_string(indexBytes / indexed) +
                    " bytes per entry\n");
    if (!o.screenshot.empty()) {
        // The tree, put in order once the archive is read, marks no folder
        // beside a find's results.
        if (app->find.active) UnmarkFolderTree(app);
        Settle(app);
        std::string error;
        if (!CaptureWindow(app->view.frame, o.screenshot, &error)) {
            WriteStderr("screenshot: " + error + "\n");
            failures++;
        }
    }
    if (o.list) {
        // Every entry: of an archive larger than one list, each part in turn,
        // in the list's order.
        std::string error;
        bool whole = ForEachFlatPart(app,
                                     [&](uint32_t) {
                                         SelectAll(app);
                                         std::string text;
                                         if (RenderSelection(app, &text)) {
                                             WriteStdout(ScriptListText(app, text));
                                         } else if (SendMessageA(EngineListBox(app), LB_GETCOUNT, 0, 0) > 0) {
                                             WriteStderr("list: the engine rendered no text\n");
                                             failures++;
                                         }
                                     },
                                     &error, true);
        if (!whole) {
            WriteStderr("list: " + error + "\n");
            failures++;
        }
    }
    if (!o.saveAll.empty()) {
        CreateDirectoryA(o.saveAll.c_str(), nullptr);
        // Into the directory given, existing files kept, past every entry that
        // cannot be saved; the engine's reports say what was not saved and why.
        SaveTally tally;
        tally.collecting = true;
        tally.overwrite = OVERWRITE_NONE;
        std::string dir = o.saveAll;
        if (dir.back() != '\\') dir += '\\';
        SaveEntries(app, ARCACTION_SAVE_ALL, dir, true, &tally);
        for (const SaveFailure& f : SaveFailures(tally))
            WriteStderr("save all: not saved: " + Shown(f.entry) + ": " + Shown(f.reason) + "\n");
        const uint32_t listed = (uint32_t)SendMessageA(EngineListBox(app), LB_GETCOUNT, 0, 0);
        const uint32_t wanted = FlatListParts(app) > 1 && !o.folderGiven ? tally.entries : listed;
        if (tally.reports == 0) {
            WriteStderr("save all: the engine saved nothing\n");
            failures++;
        } else {
            // A person's Cancel in the progress dialog ends a scripted save too;
            // the run says so as the window's status line does.
            if (tally.stopped) WriteStderr("save all: " + SaveNote((int)wanted, (int)tally.saved, true) + "\n");
            WriteStderr("save all: " + std::to_string(tally.saved) + " of " + std::to_string(tally.entries) +
                        " entries saved under " + o.saveAll + "; " + std::to_string(tally.kept) +
                        " existing file(s) kept; " + std::to_string(tally.failed) + " not saved\n");
            if (tally.failed || tally.stopped || tally.saved + tally.kept + tally.failed < wanted) failures++;
        }
    }
    if (!o.openName.empty()) {
        std::string error;
        if (OpenEntryNamed(app, o.openName, &error)) {
            const bool utf8 = GetACP() == CP_UTF8;
            WriteStdout(EscapeControls(app->lastViewedName, utf8) + "\t" + EscapeControls(app->lastViewedPath, utf8, false) +
                        "\t" + std::to_string(app->lastViewedSize) +
                        "\r\n");
        } else {
            WriteStderr("open: " + error + "\n");
            failures++;
        }
    }
    if (!o.properties.empty()) {
        std::string error, text;
        if (SelectEntryNamed(app, o.properties, &error) && CaretEntryProperties(app, &text)) {
            WriteStdout(text);
        } else {
            WriteStderr("properties: " + (error.empty() ? std::string("the entry's record could not be read") : error) +
                        "\n");
            failures++;
        }
    }
    // A message box of the engine means that something did not work.
    if (g_log.errorMessages) failures++;
    return failures ? 1 : 0;
}
