// The folder pane: a tree of the archive's folders as the kit's folder index
// holds them, filled in while the filter reads. Selecting a folder shows its
// files (one numbered part of them when they are more than a list holds) in an
// engine view of their own; "All entries" shows the archive's flat list.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>

#include "host/viewer/viewer_app.h"
#include "vovav/code_page.h"
#include "vovav/process_code_page.h"
#include "vovav/visible_text.h"

namespace {

enum : int { TREE_ID = 40 };
enum : DWORD { REFRESH_INTERVAL_MS = 300 };

bool GetFolder(const ViewerApp* app, uint32_t folder, CHKitFolder* out) {
    return CHKitGetFolder(app->archive, folder, out) == 0;
}

std::string ArchiveName(const ViewerApp* app) {
    const std::string& path = app->view.archivePath;
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "a/b" for a folder, "" for the root.
std::string FolderPath(const ViewerApp* app, int32_t folder) {
    std::string path;
    CHKitFolder f;
    while (folder > 0 && GetFolder(app, (uint32_t)folder, &f)) {
        path = path.empty() ? std::string(f.name) : std::string(f.name) + "/" + path;
        folder = f.parent;
    }
    return path;
}

HTREEITEM InsertItem(ViewerApp* app, HTREEITEM parent, HTREEITEM after, const std::string& text, TreeNode node) {
    TVINSERTSTRUCTA ins = {};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = (char*)text.c_str();
    ins.item.lParam = (LPARAM)app->pane.nodes.size();
    app->pane.nodes.push_back(node);
    return (HTREEITEM)SendMessageA(app->pane.tree, TVM_INSERTITEMA, 0, (LPARAM)&ins);
}

void SetItemText(HWND tree, HTREEITEM item, const std::string& text) {
    TVITEMA it = {};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = (char*)text.c_str();
    SendMessageA(tree, TVM_SETITEMA, 0, (LPARAM)&it);
}

std::string PartText(uint32_t part, uint32_t parts) {
    return "part " + std::to_string(part + 1) + " of " + std::to_string(parts);
}

// A folder's label: its name as the engine shows names (a line feed, a
// right-to-left override drawn as a mark), then its count of files.
std::string FolderText(const std::string& name, uint32_t files) {
    char shown[VISIBLE_TEXT_SIZE];
    ShowHiddenCharacters(ProcessCodePage(), name.c_str(), shown, sizeof shown);
    return std::string(shown) + " (" + Grouped(files) + ")";
}

// The children of one folder's item: its part items (which carry the folder's
// own number) first, in their order, then its subfolders by name.
struct SortContext {
    const ViewerApp* app;
    int32_t parent;
};

int CALLBACK CompareNodes(LPARAM a, LPARAM b, LPARAM context) {
    const SortContext* c = (const SortContext*)context;
    const TreeNode& x = c->app->pane.nodes[(size_t)a];
    const TreeNode& y = c->app->pane.nodes[(size_t)b];
    bool xPart = x.folder == c->parent, yPart = y.folder == c->parent;
    if (xPart != yPart) return xPart ? -1 : 1;
    if (xPart) return (int)x.part - (int)y.part;
    const std::vector<FolderTreeItem>& folders = c->app->pane.folders;
    return lstrcmpiA(folders[(size_t)x.folder].name.c_str(), folders[(size_t)y.folder].name.c_str());
}

void SortTree(ViewerApp* app) {
    for (size_t i = 0; i < app->pane.folders.size(); i++) {
        SortContext context = {app, (int32_t)i};
        TVSORTCB sort = {};
        sort.hParent = app->pane.folders[i].item;
        sort.lpfnCompare = CompareNodes;
        sort.lParam = (LPARAM)&context;
        SendMessageA(app->pane.tree, TVM_SORTCHILDRENCB, 0, (LPARAM)&sort);
    }
}

// Brings a folder's part items to its count of parts.
void SyncParts(ViewerApp* app, uint32_t folder, uint32_t parts) {
    FolderTreeItem& f = app->pane.folders[folder];
    if (parts <= 1 && f.parts.empty()) return;
    for (size_t k = 0; k < f.parts.size(); k++) SetItemText(app->pane.tree, f.parts[k], PartText((uint32_t)k, parts));
    while (f.parts.size() < parts) {
        HTREEITEM after = f.parts.empty() ? TVI_FIRST : f.parts.back();
        uint32_t k = (uint32_t)f.parts.size();
        f.parts.push_back(InsertItem(app, f.item, after, PartText(k, parts), TreeNode{(int32_t)folder, k}));
    }
}

HTREEITEM ItemOfNode(const ViewerApp* app, const TreeNode& node) {
    if (node.folder == NODE_ALL_ENTRIES) return app->pane.allEntries;
    if ((size_t)node.folder >= app->pane.folders.size()) return nullptr;
    const FolderTreeItem& f = app->pane.folders[(size_t)node.folder];
    if (node.part > 0 && node.part < f.parts.size()) return f.parts[node.part];
    return f.item;
}

void SelectItemQuietly(ViewerApp* app, HTREEITEM item) {
    if (!item) return;
    app->pane.selecting = true;
    SendMessageA(app->pane.tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
    app->pane.selecting = false;
}

}  // namespace

std::string Grouped(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); i++) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

bool CreateFolderPane(ViewerApp* app) {
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    app->pane.tree = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                                     WS_CHILD | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                                         TVS_SHOWSELALWAYS,
                                     0, 0, 10, 10, app->view.frame, (HMENU)(INT_PTR)TREE_ID, app->instance, nullptr);
    return app->pane.tree != nullptr;
}

void ResetFolderPane(ViewerApp* app) {
    FolderPane& p = app->pane;
    p.selecting = true;
    SendMessageA(p.tree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
    p.selecting = false;
    p.nodes.clear();
    p.folders.clear();
    p.allEntries = nullptr;
    p.sorted = false;
    p.lastRefresh = 0;
    p.current = TreeNode{NODE_ALL_ENTRIES, 0};
    p.shown = CHKitFolderCount(app->archive) > 0;
    if (p.shown) {
        p.allEntries = InsertItem(app, TVI_ROOT, TVI_LAST, "All entries", p.current);
        SelectItemQuietly(app, p.allEntries);
        SyncFolderPane(app, true);
    }
    LayoutFrame(app);
    InvalidateRect(p.tree, nullptr, TRUE);
}

void SyncFolderPane(ViewerApp* app, bool force) {
    FolderPane& p = app->pane;
    if (!p.shown || !p.tree) return;
    CHKitFilterStatus status;
    CHKitGetStatus(app->archive, &status);
    bool done = status.complete != 0;
    DWORD now = GetTickCount();
    if (!force && !(done && !p.sorted) && now - p.lastRefresh < REFRESH_INTERVAL_MS) return;
    p.lastRefresh = now;

    uint32_t count = CHKitFolderCount(app->archive);
    for (uint32_t i = 0; i < count; i++) {
        CHKitFolder f;
        if (!GetFolder(app, i, &f)) break;
        if (i >= p.folders.size()) {
            FolderTreeItem item;
            item.name = i == 0 ? ArchiveName(app) : std::string(f.name);
            item.files = f.files;
            HTREEITEM parent = i == 0 ? TVI_ROOT : p.folders[(size_t)f.parent].item;
            p.folders.push_back(item);
            p.folders.back().item = InsertItem(app, parent, TVI_LAST, FolderText(item.name, f.files),
                                               TreeNode{(int32_t)i, 0});
            // The archive's root is open from its first subfolder on.
            if (f.parent == 0)
                SendMessageA(p.tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)p.folders[0].item);
        } else if (p.folders[i].files != f.files) {
            p.folders[i].files = f.files;
            SetItemText(p.tree, p.folders[i].item, FolderText(p.folders[i].name, f.files));
        }
        SyncParts(app, i, f.parts);
    }
    uint64_t total = (uint64_t)status.entriesListed + status.entriesLeftOut;
    if (status.entriesLeftOut)
        SetItemText(p.tree, p.allEntries,
                    "All entries (first " + Grouped(status.entriesListed) + " of " + Grouped(total) + ")");
    if (done && !p.sorted) {
        SortTree(app);
        p.sorted = true;
        if (!p.folders.empty()) SendMessageA(p.tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)p.folders[0].item);
        InvalidateRect(p.tree, nullptr, TRUE);
    }
}

bool SelectNode(ViewerApp* app, const TreeNode& node, std::string* error, bool force) {
    FolderPane& p = app->pane;
    if (app->find.active) force = true;
    if (!force && node.folder == p.current.folder && node.part == p.current.part && app->view.open) {
        SelectItemQuietly(app, ItemOfNode(app, node));
        return true;
    }
    // Inside an engine command (a save's progress dialog) the view must stay.
    if (app->view.engineDepth > 0) {
        SelectItemQuietly(app, ItemOfNode(app, p.current));
        *error = "The folder can be changed once the current command has ended.";
        return false;
    }
    LeaveFind(app);
    uint32_t document = app->archive;
    if (node.folder != NODE_ALL_ENTRIES) {
        document = CHKitOpenFolder(app->archive, (uint32_t)node.folder, node.part);
        if (!document) {
            *error = "The folder cannot be shown.";
            return false;
        }
    }
    p.current = node;
    bool shown = ShowDocument(app, document, error);
    SelectItemQuietly(app, ItemOfNode(app, node));
    if (GetFocus() == nullptr && app->view.display) SetFocus(app->view.display);
    return shown;
}

void SelectParentFolder(ViewerApp* app) {
    const TreeNode& now = app->pane.current;
    if (now.folder == NODE_ALL_ENTRIES) return;
    CHKitFolder f;
    if (!GetFolder(app, (uint32_t)now.folder, &f)) return;
    TreeNode parent = {f.parent < 0 ? NODE_ALL_ENTRIES : f.parent, 0};
    std::string error;
    if (!SelectNode(app, parent, &error)) Report(app, error, MB_ICONSTOP);
}

LRESULT OnFolderPaneNotify(ViewerApp* app, NMHDR* note) {
    if (!note || note->hwndFrom != app->pane.tree || app->pane.selecting) return 0;
    if (note->code == TVN_SELCHANGEDA || note->code == TVN_SELCHANGEDW) {
        const NMTREEVIEWA* tv = (const NMTREEVIEWA*)note;
        size_t index = (size_t)tv->itemNew.lParam;
        if (index >= app->pane.nodes.size()) return 0;
        TreeNode node = app->pane.nodes[index];
        std::string error;
        if (!SelectNode(app, node, &error)) Report(app, error, MB_ICONSTOP);
    }
    return 0;
}

std::string FolderTreeText(const ViewerApp* app) {
    uint32_t count = CHKitFolderCount(app->archive);
    std::vector<CHKitFolder> folders(count);
    std::vector<std::vector<uint32_t>> children(count);
    for (uint32_t i = 0; i < count; i++) {
        if (!GetFolder(app, i, &folders[i])) return std::string();
        if (folders[i].parent >= 0) children[(size_t)folders[i].parent].push_back(i);
    }
    std::string out;
    std::function<void(uint32_t, const std::string&)> walk = [&](uint32_t folder, const std::string& path) {
        const CHKitFolder& f = folders[folder];
        out += (path.empty() ? "/" : path) + "\t" + std::to_string(f.files);
        if (f.parts > 1) out += "\t" + std::to_string(f.parts) + " parts";
        out += "\r\n";
        std::vector<uint32_t>& kids = children[folder];
        std::sort(kids.begin(), kids.end(),
                  [&](uint32_t a, uint32_t b) { return strcmp(folders[a].name, folders[b].name) < 0; });
        for (uint32_t k : kids) walk(k, path + folders[k].name + "/");
    };
    if (count > 0) walk(0, std::string());
    return out;
}

bool FindFolderNode(const ViewerApp* app, const std::string& path, uint32_t part, TreeNode* node) {
    int32_t folder = CHKitFindFolder(app->archive, path.c_str());
    CHKitFolder f;
    if (folder < 0 || !GetFolder(app, (uint32_t)folder, &f) || part >= f.parts) return false;
    *node = TreeNode{folder, part};
    return true;
}

std::string CurrentNodeText(const ViewerApp* app) {
    const TreeNode& node = app->pane.current;
    if (node.folder == NODE_ALL_ENTRIES) return "all entries";
    std::string path = FolderPath(app, node.folder);
    std::string text = "folder " + (path.empty() ? std::string("/") : path);
    CHKitFolder f;
    if (GetFolder(app, (uint32_t)node.folder, &f) && f.parts > 1) text += ", " + PartText(node.part, f.parts);
    return text;
}
