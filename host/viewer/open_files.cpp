// Opening archives from the window: File > Open with the system's open dialog,
// a file dropped on the window, and the list of recently opened archives at the
// end of the File menu, kept in the user's registry.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>

#include "host/formats/archive_types.h"
#include "host/formats/literal_path.h"
#include "host/viewer/resource_ids.h"
#include "host/viewer/viewer_app.h"

namespace {

const char kRecentKey[] = "Software\\Archive Viewer\\Recent";
// Marks the separator in front of the recent list, so it can be taken out again.
enum : UINT { IDM_RECENT_SEPARATOR = IDM_RECENT_FIRST + RECENT_MAX };

void SaveRecentList(const ViewerApp* app) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kRecentKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    for (int i = 0; i < RECENT_MAX; i++) {
        std::string name = std::to_string(i + 1);
        if ((size_t)i < app->recent.size())
            RegSetValueExA(key, name.c_str(), 0, REG_SZ, (const BYTE*)app->recent[(size_t)i].c_str(),
                           (DWORD)app->recent[(size_t)i].size() + 1);
        else
            RegDeleteValueA(key, name.c_str());
    }
    RegCloseKey(key);
}

// Long paths are shortened in the middle in the menu.
std::string MenuText(size_t index, const std::string& path) {
    std::string shown = path;
    if (shown.size() > 60) shown = shown.substr(0, 24) + "..." + shown.substr(shown.size() - 33);
    std::string escaped;
    for (char c : shown) {
        if (c == '&') escaped += '&';
        escaped += c;
    }
    return "&" + std::to_string(index + 1) + " " + escaped;
}

}  // namespace

bool ReplaceArchive(ViewerApp* app, const std::string& path, std::string* error) {
    if (app->view.engineDepth > 0) {
        *error = "Another archive can be opened once the current command has ended.";
        return false;
    }
    uint32_t document = CHKitOpenArchive(path.c_str());
    if (!document) {
        *error = path + " is not an archive that this viewer can read.";
        return false;
    }
    // The views first: the engine lets go of the old document before it goes.
    LeaveFind(app);
    CloseView(app);
    if (app->archive) CHKitDestroyDocument(app->archive);
    app->archive = document;
    app->view.archivePath = path;
    ResetFolderPane(app);
    StartArchiveTiming(app);
    return ShowDocument(app, document, error);
}

bool OpenArchive(ViewerApp* app, const std::string& path, bool remember, std::string* error) {
    if (!ReplaceArchive(app, path, error)) return false;
    // Archives opened from entries are left behind with their copies.
    LeaveNestedArchives(app);
    SetTitle(app);
    ResetFolderPane(app);
    if (remember) RememberRecent(app, path);
    return true;
}

void ShowOpenDialog(ViewerApp* app) {
    char file[MAX_PATH] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = app->view.frame;
    std::string filter = OpenDialogFilter();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "Open Archive";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetOpenFileNameA(&ofn)) return;
    std::string error;
    if (!OpenArchive(app, file, !app->scripted, &error)) Report(app, error, MB_ICONSTOP);
}

void OnDropFiles(ViewerApp* app, HDROP drop) {
    char file[MAX_PATH] = "";
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    bool got = count > 0 && DragQueryFileA(drop, 0, file, sizeof file) > 0;
    DragFinish(drop);
    if (!got) return;
    // One archive is shown at a time: the first of several files dropped.
    std::string error;
    if (!OpenArchive(app, file, !app->scripted, &error)) Report(app, error, MB_ICONSTOP);
}

void LoadRecentList(ViewerApp* app) {
    app->recent.clear();
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRecentKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    for (int i = 0; i < RECENT_MAX; i++) {
        char value[MAX_PATH] = "";
        DWORD size = sizeof value - 1, type = 0;
        std::string name = std::to_string(i + 1);
        if (RegQueryValueExA(key, name.c_str(), nullptr, &type, (BYTE*)value, &size) == ERROR_SUCCESS &&
            type == REG_SZ && value[0])
            app->recent.push_back(value);
    }
    RegCloseKey(key);
}

std::string FullPathOf(const std::string& path) {
    char current[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof current, current);
    std::string full;
    if (n == 0 || n >= sizeof current || !FullFilePath(path, current, &full)) return path;
    return full;
}

void RememberRecent(ViewerApp* app, const std::string& path) {
    std::string entry = FullPathOf(path);
    LoadRecentList(app);
    auto same = [&](const std::string& other) { return lstrcmpiA(other.c_str(), entry.c_str()) == 0; };
    app->recent.erase(std::remove_if(app->recent.begin(), app->recent.end(), same), app->recent.end());
    app->recent.insert(app->recent.begin(), entry);
    if (app->recent.size() > RECENT_MAX) app->recent.resize(RECENT_MAX);
    SaveRecentList(app);
}

void OpenRecent(ViewerApp* app, size_t index) {
    if (index >= app->recent.size()) return;
    std::string path = app->recent[index];
    std::string error;
    if (!OpenArchive(app, path, true, &error)) Report(app, error, MB_ICONSTOP);
}

void UpdateRecentMenu(ViewerApp* app, HMENU fileMenu) {
    for (UINT id = IDM_RECENT_FIRST; id <= IDM_RECENT_SEPARATOR; id++) DeleteMenu(fileMenu, id, MF_BYCOMMAND);
    LoadRecentList(app);
    if (app->recent.empty()) return;
    // In front of Exit, behind a separator of their own.
    int count = GetMenuItemCount(fileMenu);
    UINT at = (UINT)count;
    for (int i = 0; i < count; i++)
        if (GetMenuItemID(fileMenu, i) == IDM_EXIT) at = (UINT)i;
    for (size_t i = 0; i < app->recent.size(); i++)
        InsertMenuA(fileMenu, at++, MF_BYPOSITION | MF_STRING, IDM_RECENT_FIRST + i,
                    MenuText(i, app->recent[i]).c_str());
    InsertMenuA(fileMenu, at, MF_BYPOSITION | MF_SEPARATOR, IDM_RECENT_SEPARATOR, nullptr);
}
