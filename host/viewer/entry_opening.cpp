// The host's side of DEN_VIEWFILE: the engine has extracted an entry to a
// temporary file and describes it. An archive the kit reads opens in the
// viewer in place of the outer one, which File > Back (Alt+Left) brings back;
// any other file goes to the program the system has for its type, and a text
// without one to the viewer's own text window. The viewer owns the temporary
// copies: each goes when its window or program closes, and what is left when
// the viewer closes.
#include <windows.h>
#include <shellapi.h>
#include <stddef.h>
#include <string.h>

#include <algorithm>

#include "host/formats/archive_types.h"
#include "host/viewer/viewer_app.h"

namespace {

// How often the programs that show extracted copies are looked at.
enum : UINT { TEMP_SWEEP_MS = 2000 };

// The parts of the 308-byte file description that the viewer reads.
struct ViewedFile {
    std::string path;
    std::string name;
    uint32_t size;
};

ViewedFile ReadDescription(const uint8_t* request) {
    ViewedFile f;
    const char* path;
    memcpy(&path, request + offsetof(ViewFileRequest, path), sizeof path);
    if (path) f.path.assign(path, strnlen(path, MAX_PATH));
    const char* name = (const char*)request + offsetof(ViewFileRequest, name);
    f.name.assign(name, strnlen(name, sizeof ViewFileRequest::name));
    memcpy(&f.size, request + offsetof(ViewFileRequest, entrySize), sizeof f.size);
    return f;
}

// The kind of archive the kit makes of a file, KIT_KIND_NONE for none.
uint32_t ArchiveKind(const std::string& path) {
    uint32_t document = CHKitOpenArchive(path.c_str());
    if (!document) return KIT_KIND_NONE;
    CHKitFilterStatus status;
    CHKitGetStatus(document, &status);
    CHKitDestroyDocument(document);
    return status.kind ? status.kind : KIT_KIND_ZIP;
}

bool HasProgram(const std::string& path) {
    char program[MAX_PATH] = "";
    return (INT_PTR)FindExecutableA(path.c_str(), nullptr, program) > 32 && program[0];
}

void TrackCopy(ViewerApp* app, const std::string& path, HANDLE process, HWND window) {
    for (TempCopy& c : app->temps)
        if (lstrcmpiA(c.path.c_str(), path.c_str()) == 0) {
            // The engine extracted to the same name again: the newest owner decides.
            if (c.process) CloseHandle(c.process);
            c.process = process;
            c.window = window;
            return;
        }
    app->temps.push_back(TempCopy{path, process, window});
    if (app->view.frame) SetTimer(app->view.frame, TEMP_SWEEP_TIMER, TEMP_SWEEP_MS, nullptr);
}

// Deletes a copy; false while a program still has it open.
bool RemoveCopy(TempCopy* c) {
    if (c->process) {
        CloseHandle(c->process);
        c->process = nullptr;
    }
    return DeleteFileA(c->path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

void RemoveCopyNamed(ViewerApp* app, const std::string& path) {
    for (size_t i = 0; i < app->temps.size(); i++)
        if (lstrcmpiA(app->temps[i].path.c_str(), path.c_str()) == 0) {
            if (RemoveCopy(&app->temps[i])) app->temps.erase(app->temps.begin() + (long)i);
            return;
        }
    DeleteFileA(path.c_str());
}

bool OpenWithProgram(ViewerApp* app, const ViewedFile& file) {
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = app->view.frame;
    info.lpVerb = "open";
    info.lpFile = file.path.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info)) return false;
    // Without a process of its own (a program that was running already took
    // the file), the copy stays until the viewer closes.
    TrackCopy(app, file.path, info.hProcess, nullptr);
    return true;
}

}  // namespace

void OnViewFile(ViewerApp* app, const uint8_t* request) {
    uint32_t structSize;
    memcpy(&structSize, request, 4);
    if (structSize < VIEW_FILE_REQUEST_SIZE) return;
    ViewedFile file = ReadDescription(request);
    app->viewFileNotes++;
    app->lastViewedPath = file.path;
    app->lastViewedName = file.name;
    app->lastViewedSize = file.size;
    // The whole size, of an entry of 4 GiB or more too, where the engine gives it.
    if (app->view.proc(DEM_GETINFO, GETINFO_VIEW_FILE_SIZE, 0, nullptr) >= (LRESULT)VIEW_FILE_REQUEST_FILLED) {
        uint32_t low, high;
        memcpy(&low, request + offsetof(ViewFileRequest, entrySizeLow), sizeof low);
        memcpy(&high, request + offsetof(ViewFileRequest, entrySizeHigh), sizeof high);
        app->lastViewedSize = (uint64_t)high << 32 | low;
    }
    if (app->scripted || file.path.empty()) return;

    // What to do with it is decided once the engine's command has returned and
    // its progress dialog is gone.
    app->pendingViews.push_back(PendingView{file.path, file.name});
    PostMessageA(app->view.frame, WM_VIEW_EXTRACTED, 0, 0);
}

namespace {

// An archive by its name, or one the kit reads that no program is known for,
// is shown in the viewer; other files go to their program, text without one
// to the text window.
void ShowExtracted(ViewerApp* app, const ViewedFile& file) {
    uint32_t kind = ArchiveKind(file.path);
    bool program = HasProgram(file.path);
    std::string error;
    if (kind != KIT_KIND_NONE && (HasArchiveName(file.name) || !program)) {
        if (!EnterArchive(app, file.path, file.name, &error)) Report(app, error, MB_ICONSTOP);
        return;
    }
    if (program && OpenWithProgram(app, file)) return;
    HWND window = ShowTextWindow(app, file.name, file.path);
    if (window) {
        TrackCopy(app, file.path, nullptr, window);
        return;
    }
    DeleteFileA(file.path.c_str());
    Report(app, "No program is known for " + file.name +
                    ". Save Selection saves it where a program of your choice can open it.");
}

}  // namespace

void OnViewExtracted(ViewerApp* app) {
    std::vector<PendingView> pending;
    pending.swap(app->pendingViews);
    for (const PendingView& p : pending) ShowExtracted(app, ViewedFile{p.path, p.name, 0});
}

bool EnterArchive(ViewerApp* app, const std::string& path, const std::string& name, std::string* error) {
    NestedArchive level;
    level.outerPath = app->view.archivePath;
    level.outerNode = app->pane.current;
    level.name = name;
    level.tempPath = path;
    level.outerName = ShownArchiveName(app);
    std::vector<NestedArchive> stack = app->nested;
    if (!ReplaceArchive(app, path, error)) {
        DeleteFileA(path.c_str());
        return false;
    }
    stack.push_back(level);
    app->nested = stack;
    SetTitle(app);
    ResetFolderPane(app);
    UpdateStatus(app);
    return true;
}

bool BackToOuterArchive(ViewerApp* app, std::string* error) {
    if (app->nested.empty()) {
        *error = "This archive was not opened from another one.";
        return false;
    }
    std::vector<NestedArchive> stack = app->nested;
    NestedArchive level = stack.back();
    stack.pop_back();
    if (!ReplaceArchive(app, level.outerPath, error)) return false;
    app->nested = stack;
    // The inner archive's copy is closed with its document: it can go.
    RemoveCopyNamed(app, level.tempPath);
    SetTitle(app);
    ResetFolderPane(app);
    // The folder shown before comes back once the reading has reached it.
    app->restoreNode = level.outerNode;
    app->restorePending = level.outerNode.folder != NODE_ALL_ENTRIES;
    RestoreFolder(app);
    UpdateStatus(app);
    return true;
}

void RestoreFolder(ViewerApp* app) {
    if (!app->restorePending) return;
    CHKitFolder f;
    bool known = CHKitGetFolder(app->archive, (uint32_t)app->restoreNode.folder, &f) == 0;
    CHKitFilterStatus status;
    CHKitGetStatus(app->archive, &status);
    if (!known && !status.complete) return;
    // The tree takes in the folders read a few thousand at a time: the
    // folder is marked in it once it is there.
    if (known && (size_t)app->restoreNode.folder >= app->pane.folders.size() &&
        (!status.complete || FolderPaneBehind(app)))
        return;
    app->restorePending = false;
    if (!known || app->restoreNode.part >= f.parts) return;
    std::string error;
    SelectNode(app, app->restoreNode, &error);
}

void LeaveNestedArchives(ViewerApp* app) {
    for (const NestedArchive& level : app->nested) RemoveCopyNamed(app, level.tempPath);
    app->nested.clear();
    app->restorePending = false;
}

std::string ShownArchiveName(const ViewerApp* app) {
    if (!app->nested.empty()) return app->nested.back().name;
    const std::string& path = app->view.archivePath;
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string NestingText(const ViewerApp* app) {
    std::string text;
    for (const NestedArchive& level : app->nested) text += " in " + level.outerName;
    return text;
}

void SweepTempCopies(ViewerApp* app) {
    for (size_t i = 0; i < app->temps.size();) {
        TempCopy& c = app->temps[i];
        bool done = c.process && WaitForSingleObject(c.process, 0) == WAIT_OBJECT_0;
        if (done && RemoveCopy(&c)) {
            app->temps.erase(app->temps.begin() + (long)i);
            continue;
        }
        i++;
    }
    bool waiting = std::any_of(app->temps.begin(), app->temps.end(), [](const TempCopy& c) { return c.process; });
    if (!waiting && app->view.frame) KillTimer(app->view.frame, TEMP_SWEEP_TIMER);
}

void TempCopyWindowClosed(ViewerApp* app, HWND window) {
    for (size_t i = 0; i < app->temps.size(); i++)
        if (app->temps[i].window == window) {
            if (RemoveCopy(&app->temps[i])) app->temps.erase(app->temps.begin() + (long)i);
            return;
        }
}

bool NothingLeftToRemove(const ViewerApp* app) {
    return app->nested.empty() && app->pendingViews.empty() && app->temps.empty();
}

void RemoveTempCopies(ViewerApp* app) {
    LeaveNestedArchives(app);
    for (const PendingView& p : app->pendingViews) DeleteFileA(p.path.c_str());
    app->pendingViews.clear();
    for (TempCopy& c : app->temps) RemoveCopy(&c);
    app->temps.clear();
}
