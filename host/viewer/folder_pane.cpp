// The folder pane: a tree of the archive's folders as the kit's folder index
// holds them, filled in while the filter reads. Selecting a folder shows its
// files (one numbered part of them when they are more than a list holds) in an
// engine view of their own; "All entries" shows the archive's flat list.
//
// The tree holds items only for the folders whose parent has been opened, and
// a refresh while the archive is read costs the folders met since: new items
// go in batches of a few thousand with the tree's drawing off (the tree
// control would otherwise lay out all its items again for each), and only the
// labels on the screen are brought up to date; every item's label is once the
// read ends.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <unordered_map>

#include "host/formats/script_text.h"
#include "host/viewer/viewer_app.h"
#include "vovav/code_page.h"
#include "vovav/process_code_page.h"
#include "vovav/visible_text.h"

namespace {

enum : int { TREE_ID = 40 };
enum : DWORD { REFRESH_INTERVAL_MS = 300 };
// While the archive is read, one refresh puts at most this many of the folders
// met since into the tree: the tree control measures every new label when its
// drawing is turned on again, and a larger batch would keep the input waiting.
enum : uint32_t { FOLDERS_PER_REFRESH = 4096 };
// While the archive is read, the tree is drawn again at most this often: with
// its themed scroll bars, a drawing takes a few tens of milliseconds.
enum : DWORD { TREE_DRAW_INTERVAL_MS = 500 };
enum : size_t { WRITE_CHUNK = 65536, NAME_ROOM = 260, LABEL_MAX = 1023, KEY_ROOM = 512 };

bool GetFolder(const ViewerApp* app, uint32_t folder, CHKitFolder* out) {
    return CHKitGetFolder(app->archive, folder, out) == 0;
}

// "a/b" for a folder, "" for the root.
std::string FolderPath(const ViewerApp* app, int32_t folder) {
    std::vector<std::string> names;
    CHKitFolder f;
    while (folder > 0 && GetFolder(app, (uint32_t)folder, &f)) {
        names.push_back(f.name);
        folder = f.parent;
    }
    std::string path;
    for (size_t k = names.size(); k-- > 0;) {
        if (!path.empty()) path += '/';
        path += names[k];
    }
    return path;
}

// A text cut between characters to at most max bytes, "..." marking the cut.
std::string CutText(const std::string& text, size_t max) {
    if (text.size() <= max) return text;
    CodePage cp = ProcessCodePage();
    size_t n = 0;
    while (n < text.size()) {
        size_t step = CharLengthAt(cp, text.c_str() + n);
        if (n + step + 3 > max) break;
        n += step;
    }
    return text.substr(0, n) + "...";
}

// A name as the engine shows names (a line feed, a right-to-left override
// drawn as a mark).
std::string Shown(const char* name) {
    char shown[VISIBLE_TEXT_SIZE];
    ShowHiddenCharacters(ProcessCodePage(), name, shown, sizeof shown);
    return shown;
}

std::string PartText(uint32_t part, uint32_t parts) {
    return "part " + std::to_string(part + 1) + " of " + std::to_string(parts);
}

// What an item shows: a folder's name with how many files it holds in all
// (its own and its subfolders'); a part with the names of its first and last
// file in the archive's order.
std::string NodeText(const ViewerApp* app, const TreeNode& node) {
    if (node.folder == NODE_ALL_ENTRIES) {
        CHKitFilterStatus status;
        CHKitGetStatus(app->archive, &status);
        if (!status.entriesLeftOut) return "All entries";
        uint64_t total = (uint64_t)status.entriesListed + status.entriesLeftOut;
        return "All entries (first " + Grouped(status.entriesListed) + " of " + Grouped(total) + ")";
    }
    CHKitFolder f;
    if (!GetFolder(app, (uint32_t)node.folder, &f)) return std::string();
    std::string name = node.folder == 0 ? ShownArchiveName(app) : std::string(f.name);
    return Shown(name.c_str()) + " (" + Grouped(f.allFiles) + ")";
}

std::string PartLabel(const ViewerApp* app, const TreeNode& node) {
    CHKitFolder f;
    if (!GetFolder(app, (uint32_t)node.folder, &f)) return std::string();
    std::string text = PartText(node.part, f.parts);
    char first[NAME_ROOM], last[NAME_ROOM];
    if (CHKitFolderPartNames(app->archive, (uint32_t)node.folder, node.part, first, last, sizeof first) == 0)
        text += ": " + Shown(first) + " to " + Shown(last);
    return text;
}

// Items carry their node's index with a flag for part items, which share the
// folder's node values with the folder's own item.
enum : LPARAM { PART_ITEM = 0x40000000 };

bool HasChildren(const ViewerApp* app, const TreeNode& node, bool part) {
    CHKitFolder f;
    return !part && node.folder >= 0 && GetFolder(app, (uint32_t)node.folder, &f) &&
           (f.subfolders > 0 || f.parts > 1);
}

std::string ItemText(const ViewerApp* app, const TreeNode& node, bool part) {
    return CutText(part ? PartLabel(app, node) : NodeText(app, node), LABEL_MAX);
}

void NoteChangedRow(FolderPane& p, HTREEITEM item) {
    if (p.holding && !p.held.whole) p.held.rows.push_back(item);
}

// While the tree's drawing is held, a new item moves the rows from it on. Of
// the items added at the end of a parent's list, the first is enough; an item
// put in before (a part) counts on its own. The parent's row may get a button.
void NoteNewItem(FolderPane& p, HTREEITEM parent, HTREEITEM after, HTREEITEM item) {
    if (!p.holding || p.held.whole || !item) return;
    bool known = std::find(p.held.parents.begin(), p.held.parents.end(), parent) != p.held.parents.end();
    if (known && after == TVI_LAST) return;
    if (!known) {
        p.held.parents.push_back(parent);
        NoteChangedRow(p, parent);
    }
    p.held.firstNew.push_back(item);
}

// Expanding, sorting and relabelling every item change the whole tree.
void NoteWholeTree(FolderPane& p) {
    if (p.holding) p.held.whole = true;
}

HTREEITEM InsertItem(ViewerApp* app, HTREEITEM parent, HTREEITEM after, TreeNode node, bool part) {
    std::string text = ItemText(app, node, part);
    TVINSERTSTRUCTA ins = {};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    ins.item.pszText = (char*)text.c_str();
    ins.item.cChildren = HasChildren(app, node, part) ? 1 : 0;
    ins.item.lParam = (LPARAM)app->pane.nodes.size() | (part ? (LPARAM)PART_ITEM : 0);
    app->pane.nodes.push_back(node);
    HTREEITEM item = (HTREEITEM)SendMessageA(app->pane.tree, TVM_INSERTITEMA, 0, (LPARAM)&ins);
    NoteNewItem(app->pane, parent, after, item);
    return item;
}

void SetItem(ViewerApp* app, HTREEITEM item, const std::string& text, bool children) {
    TVITEMA it = {};
    it.mask = TVIF_TEXT | TVIF_CHILDREN;
    it.hItem = item;
    it.pszText = (char*)text.c_str();
    it.cChildren = children ? 1 : 0;
    SendMessageA(app->pane.tree, TVM_SETITEMA, 0, (LPARAM)&it);
    NoteChangedRow(app->pane, item);
}

// Brings a folder's label and button to what the kit holds now: only when its
// count of files or its having children changed since they were set.
void RefreshFolderItem(ViewerApp* app, uint32_t folder) {
    FolderTreeItem& t = app->pane.folders[folder];
    CHKitFolder f;
    if (!t.item || !GetFolder(app, folder, &f)) return;
    bool children = f.subfolders > 0 || f.parts > 1;
    if (f.allFiles == t.shownFiles && children == t.shownChildren) return;
    t.shownFiles = f.allFiles;
    t.shownChildren = children;
    SetItem(app, t.item, ItemText(app, TreeNode{(int32_t)folder, 0}, false), children);
}

// A part's label names its first and last file, which change while it fills.
void RefreshPartItem(ViewerApp* app, HTREEITEM item, const TreeNode& node) {
    char shown[LABEL_MAX + 1] = "";
    TVITEMA it = {};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = shown;
    it.cchTextMax = sizeof shown;
    if (!SendMessageA(app->pane.tree, TVM_GETITEMA, 0, (LPARAM)&it)) return;
    std::string text = ItemText(app, node, true);
    if (text != shown) SetItem(app, item, text, false);
}

void RefreshItem(ViewerApp* app, HTREEITEM item) {
    TVITEMA it = {};
    it.mask = TVIF_PARAM;
    it.hItem = item;
    if (!SendMessageA(app->pane.tree, TVM_GETITEMA, 0, (LPARAM)&it)) return;
    size_t index = (size_t)(it.lParam & ~PART_ITEM);
    if (index >= app->pane.nodes.size()) return;
    const TreeNode node = app->pane.nodes[index];
    if (it.lParam & PART_ITEM) RefreshPartItem(app, item, node);
    else if (node.folder >= 0) RefreshFolderItem(app, (uint32_t)node.folder);
    else SetItem(app, item, ItemText(app, node, false), false);
}

HTREEITEM NextItem(HWND tree, UINT how, HTREEITEM item) {
    return (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, how, (LPARAM)item);
}

// The tree control lays itself out again and draws its scroll bars (a themed
// bar takes milliseconds) at every change of a shown item, and once more when
// its drawing is turned back on. While a refresh changes it, the tree's window
// is also kept from drawing (the window's own WM_SETREDRAW, which the control
// does not pass on), and it is drawn again a few times a second, and when the
// read is done.
bool HoldTree(ViewerApp* app) {
    HWND tree = app->pane.tree;
    if (!IsWindowVisible(tree)) return false;
    DefWindowProcA(tree, WM_SETREDRAW, FALSE, 0);
    app->pane.drawBehind = true;
    app->pane.holding = true;
    return true;
}

void ReleaseTree(ViewerApp* app, bool held) {
    if (!held) return;
    app->pane.holding = false;
    DefWindowProcA(app->pane.tree, WM_SETREDRAW, TRUE, 0);
}

// The rectangle of an item's row; false when the item is not in the tree's
// list of shown rows (its parent closed).
bool ItemRow(HWND tree, HTREEITEM item, RECT* r) {
    memcpy(r, &item, sizeof item);
    return SendMessageA(tree, TVM_GETITEMRECT, FALSE, (LPARAM)r) != 0;
}

// Has the tree's frame (its scroll bars) drawn again, but not its rows.
void InvalidateTreeFrame(HWND tree) {
    RECT window, client;
    GetWindowRect(tree, &window);
    GetClientRect(tree, &client);
    POINT origin = {0, 0};
    ClientToScreen(tree, &origin);
    OffsetRect(&window, -origin.x, -origin.y);
    HRGN frame = CreateRectRgnIndirect(&window);
    HRGN inside = CreateRectRgnIndirect(&client);
    CombineRgn(frame, frame, inside, RGN_DIFF);
    RedrawWindow(tree, nullptr, frame, RDW_INVALIDATE | RDW_FRAME);
    DeleteObject(frame);
    DeleteObject(inside);
}

// The scroll bars the tree shows.
DWORD TreeBars(HWND tree) { return (DWORD)GetWindowLongA(tree, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL); }

// Draws what changed while the tree's drawing was held: of its rows only those
// that changed or moved, unless its top row or its size changed too; its frame
// only when its scroll bars came or went. The tree control draws its bars
// again at every paint (a themed bar takes milliseconds), so a paint of one
// row is enough to show where they stand now; and holding the drawing changes
// the window's style, which would have the system draw the frame at the next
// paint as well: that is left out while the frame is as it was.
void DrawHeldChanges(FolderPane& p) {
    HeldTreeChanges& h = p.held;
    RECT client;
    GetClientRect(p.tree, &client);
    HTREEITEM first = NextItem(p.tree, TVGN_FIRSTVISIBLE, nullptr);
    DWORD bars = TreeBars(p.tree);
    bool resized = !EqualRect(&client, &h.client);
    bool framed = resized || bars != h.bars;
    if (h.whole || first != h.firstShown || resized) {
        RedrawWindow(p.tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | (framed ? RDW_FRAME : 0));
    } else {
        bool shown = false;
        RECT r;
        for (HTREEITEM item : h.rows) {
            if (!ItemRow(p.tree, item, &r)) continue;
            InvalidateRect(p.tree, &r, TRUE);
            shown = shown || (r.bottom > client.top && r.top < client.bottom);
        }
        for (HTREEITEM item : h.firstNew) {
            if (!ItemRow(p.tree, item, &r) || r.top >= client.bottom) continue;
            RECT below = {client.left, r.top > client.top ? r.top : client.top, client.right, client.bottom};
            InvalidateRect(p.tree, &below, TRUE);
            shown = true;
        }
        if (!shown && first && ItemRow(p.tree, first, &r)) InvalidateRect(p.tree, &r, TRUE);
        if (framed) InvalidateTreeFrame(p.tree);
    }
    if (!framed) {
        RECT none = {0, 0, 0, 0};
        RedrawWindow(p.tree, &none, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOCHILDREN);
    }
    h = HeldTreeChanges();
    h.firstShown = first;
    h.client = client;
    h.bars = bars;
}

void DrawTreeIfDue(ViewerApp* app, bool now) {
    FolderPane& p = app->pane;
    DWORD tick = GetTickCount();
    if (!p.drawBehind || (!now && tick - p.lastDrawn < TREE_DRAW_INTERVAL_MS)) return;
    p.drawBehind = false;
    p.lastDrawn = tick;
    DrawHeldChanges(p);
}

// The labels on the screen, or of every item.
void RefreshLabels(ViewerApp* app, bool all) {
    HWND tree = app->pane.tree;
    if (all) {
        SendMessageA(tree, WM_SETREDRAW, FALSE, 0);
        if (app->pane.allEntries) RefreshItem(app, app->pane.allEntries);
        for (uint32_t folder = 0; folder < app->pane.folders.size(); folder++) {
            RefreshFolderItem(app, folder);
            const FolderTreeItem& f = app->pane.folders[folder];
            for (uint32_t k = 0; k < f.parts.size(); k++) RefreshPartItem(app, f.parts[k], TreeNode{(int32_t)folder, k});
        }
        SendMessageA(tree, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(tree, nullptr, FALSE);
        return;
    }
    int rows = (int)SendMessageA(tree, TVM_GETVISIBLECOUNT, 0, 0) + 1;
    HTREEITEM item = NextItem(tree, TVGN_FIRSTVISIBLE, nullptr);
    for (int k = 0; item && k < rows; k++, item = NextItem(tree, TVGN_NEXTVISIBLE, item)) RefreshItem(app, item);
}

// Brings an open folder's part items to its count of parts; they come before
// its subfolders.
void SyncParts(ViewerApp* app, uint32_t folder, uint32_t parts) {
    FolderTreeItem& f = app->pane.folders[folder];
    if (parts <= 1 && f.parts.empty()) return;
    while (f.parts.size() < parts) {
        HTREEITEM after = f.parts.empty() ? TVI_FIRST : f.parts.back();
        uint32_t k = (uint32_t)f.parts.size();
        f.parts.push_back(InsertItem(app, f.item, after, TreeNode{(int32_t)folder, k}, true));
    }
}

// Keeps the next folder's key of name order: as the system compares names,
// case aside.
void AddSortKey(FolderPane& p, const char* name) {
    // Most keys fit the buffer at once; a longer one is measured first.
    char key[KEY_ROOM];
    int n = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, name, -1, key, sizeof key);
    if (n > 0) {
        FolderSortKeysAdd(&p.sortKeys, key, (size_t)n);
        return;
    }
    n = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, name, -1, nullptr, 0);
    if (n <= 0) {
        FolderSortKeysAdd(&p.sortKeys, name, strlen(name));
        return;
    }
    std::string longer((size_t)n, '\0');
    LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, name, -1, &longer[0], n);
    FolderSortKeysAdd(&p.sortKeys, longer.data(), longer.size());
}

// The folders in name order; false when they were in it already.
bool SortByName(const FolderPane& p, std::vector<uint32_t>* folders) {
    return FolderSortKeysOrder(&p.sortKeys, folders);
}

bool ReadDone(const ViewerApp* app) {
    CHKitFilterStatus status;
    CHKitGetStatus(app->archive, &status);
    return status.complete != 0;
}

// Subfolders go after the parts, which are few and go in first.
void AddFolderItem(ViewerApp* app, uint32_t parent, uint32_t folder) {
    FolderTreeItem& t = app->pane.folders[folder];
    t.item = InsertItem(app, app->pane.folders[parent].item, TVI_LAST, TreeNode{(int32_t)folder, 0}, false);
    CHKitFolder f;
    if (GetFolder(app, folder, &f)) {
        t.shownFiles = f.allFiles;
        t.shownChildren = f.subfolders > 0 || f.parts > 1;
    }
}

// Gives an opened folder's subfolders and parts their items: in name order
// once the archive is read, as met before (put in order when the read ends).
void OpenFolder(ViewerApp* app, uint32_t folder) {
    FolderPane& p = app->pane;
    if (folder >= p.folders.size() || p.folders[folder].open || !p.folders[folder].item) return;
    p.folders[folder].open = true;
    p.opened.push_back(folder);
    NoteWholeTree(p);
    std::vector<uint32_t> children = p.folders[folder].children;
    if (p.sorted) SortByName(p, &children);
    if (!p.revealing) SendMessageA(p.tree, WM_SETREDRAW, FALSE, 0);
    CHKitFolder f;
    if (GetFolder(app, folder, &f)) SyncParts(app, folder, f.parts);
    for (uint32_t child : children) AddFolderItem(app, folder, child);
    if (p.revealing) return;
    SendMessageA(p.tree, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(p.tree, nullptr, FALSE);
}

// Part items first, in their order, then subfolders by their rank in name order.
struct SortContext {
    const FolderPane* pane;
    const std::unordered_map<uint32_t, size_t>* rank;
};

int CALLBACK CompareItems(LPARAM a, LPARAM b, LPARAM c) {
    const SortContext* x = (const SortContext*)c;
    bool aPart = (a & PART_ITEM) != 0, bPart = (b & PART_ITEM) != 0;
    const TreeNode& na = x->pane->nodes[(size_t)(a & ~PART_ITEM)];
    const TreeNode& nb = x->pane->nodes[(size_t)(b & ~PART_ITEM)];
    if (aPart != bPart) return aPart ? -1 : 1;
    if (aPart) return (int)na.part - (int)nb.part;
    size_t ra = x->rank->at((uint32_t)na.folder), rb = x->rank->at((uint32_t)nb.folder);
    return ra < rb ? -1 : ra > rb ? 1 : 0;
}

// Puts the subfolders of every opened folder in name order, after the parts.
void SortOpenFolders(ViewerApp* app) {
    FolderPane& p = app->pane;
    for (uint32_t folder : p.opened) {
        std::vector<uint32_t> children = p.folders[folder].children;
        // The items went in as the folders were met, after the parts: when
        // that was name order already, there is nothing to move.
        if (children.size() < 2 || !SortByName(p, &children)) continue;
        std::unordered_map<uint32_t, size_t> rank;
        for (size_t i = 0; i < children.size(); i++) rank[children[i]] = i;
        SortContext context = {&p, &rank};
        TVSORTCB sort = {};
        sort.hParent = p.folders[folder].item;
        sort.lParam = (LPARAM)&context;
        sort.lpfnCompare = CompareItems;
        SendMessageA(p.tree, TVM_SORTCHILDRENCB, 0, (LPARAM)&sort);
    }
}

HTREEITEM ItemOfNode(const ViewerApp* app, const TreeNode& node) {
    if (node.folder == NODE_ALL_ENTRIES) return app->pane.allEntries;
    if ((size_t)node.folder >= app->pane.folders.size()) return nullptr;
    const FolderTreeItem& f = app->pane.folders[(size_t)node.folder];
    if (node.part > 0 && node.part < f.parts.size()) return f.parts[node.part];
    return f.item;
}

// Opens the folders above a node in the tree, so that its item exists.
void RevealNode(ViewerApp* app, const TreeNode& node) {
    if (node.folder == NODE_ALL_ENTRIES) return;
    std::vector<uint32_t> chain;
    CHKitFolder f;
    for (int32_t folder = node.folder; folder >= 0 && GetFolder(app, (uint32_t)folder, &f); folder = f.parent)
        chain.push_back((uint32_t)folder);
    // The tree lays out every item below one it expands while that one shows:
    // the folders get their items from the top down, and are expanded from
    // the bottom up, so that only the topmost expansion (the last) lays the
    // chain out, once; drawing stays off all the while.
    FolderPane& p = app->pane;
    bool wasRevealing = p.revealing;
    if (!wasRevealing) SendMessageA(p.tree, WM_SETREDRAW, FALSE, 0);
    p.revealing = true;
    // The node's own folder opens only to show a part; folders the tree does
    // not know yet (the deepest of the chain) wait until it does.
    size_t deepest = node.part > 0 ? 0 : 1;
    while (deepest < chain.size() && chain[deepest] >= p.folders.size()) deepest++;
    for (size_t k = chain.size(); k-- > deepest;) OpenFolder(app, chain[k]);
    for (size_t k = deepest; k < chain.size(); k++)
        SendMessageA(p.tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)p.folders[chain[k]].item);
    p.revealing = wasRevealing;
    if (wasRevealing) return;
    SendMessageA(p.tree, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(p.tree, nullptr, FALSE);
}

void SelectItemQuietly(ViewerApp* app, const TreeNode& node) {
    RevealNode(app, node);
    HTREEITEM item = ItemOfNode(app, node);
    if (!item) return;
    app->pane.selecting = true;
    SendMessageA(app->pane.tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
    app->pane.selecting = false;
}

// Says what a folder without files of its own holds where its list would be.
void UpdateNote(ViewerApp* app) {
    FolderPane& p = app->pane;
    bool show = false;
    std::string text;
    CHKitFolder f;
    if (p.shown && !app->find.active && p.current.folder != NODE_ALL_ENTRIES && GetFolder(app, (uint32_t)p.current.folder, &f) &&
        f.files == 0) {
        show = true;
        uint32_t below = f.allFiles;
        if (below == 0) {
            text = "This folder holds no files.";
        } else {
            text = "This folder holds no files of its own.\r\n\r\nIts subfolders hold " + Grouped(below) +
                   (below == 1 ? " file" : " files") + ": choose one in the tree.";
        }
    }
    if (show) SetWindowTextA(p.note, text.c_str());
    if (show != p.noteShown) {
        p.noteShown = show;
        LayoutFrame(app);
    }
}

// The selected folder stays marked while the focus is elsewhere: in a light
// shade of the selection's colour, which the tree control would not draw.
LRESULT DrawSelectionUnfocused(ViewerApp* app, NMTVCUSTOMDRAW* draw) {
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT || GetFocus() == app->pane.tree) return CDRF_DODEFAULT;
    HTREEITEM selected = NextItem(app->pane.tree, TVGN_CARET, nullptr);
    if ((HTREEITEM)draw->nmcd.dwItemSpec != selected) return CDRF_DODEFAULT;
    COLORREF mark = GetSysColor(COLOR_HIGHLIGHT), window = GetSysColor(COLOR_WINDOW);
    draw->clrTextBk = RGB((GetRValue(mark) + 2 * GetRValue(window)) / 3, (GetGValue(mark) + 2 * GetGValue(window)) / 3,
                          (GetBValue(mark) + 2 * GetBValue(window)) / 3);
    draw->clrText = GetSysColor(COLOR_WINDOWTEXT);
    return CDRF_NEWFONT;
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
    app->pane.note = CreateWindowExA(0, "STATIC", "", WS_CHILD | SS_CENTER, 0, 0, 10, 10, app->view.frame, nullptr,
                                     app->instance, nullptr);
    if (app->pane.note) SendMessageA(app->pane.note, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
    return app->pane.tree != nullptr && app->pane.note != nullptr;
}

void ResetFolderPane(ViewerApp* app) {
    FolderPane& p = app->pane;
    if (p.tree) {
        p.selecting = true;
        SendMessageA(p.tree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
        p.selecting = false;
    }
    p.nodes.clear();
    p.folders.clear();
    p.opened.clear();
    FolderSortKeysClear(&p.sortKeys);
    p.held = HeldTreeChanges();
    p.allEntries = nullptr;
    p.sorted = false;
    p.labelsBehind = false;
    p.behind = false;
    p.lastRefresh = 0;
    p.current = TreeNode{NODE_ALL_ENTRIES, 0};
    p.shown = CHKitFolderCount(app->archive) > 0;
    p.noteShown = false;
    // A run that shows no window has no tree: the pane is only what it shows.
    if (!p.tree) {
        LayoutFrame(app);
        return;
    }
    if (p.shown) {
        p.allEntries = InsertItem(app, TVI_ROOT, TVI_LAST, TreeNode{NODE_ALL_ENTRIES, 0}, false);
        SelectItemQuietly(app, p.current);
        SyncFolderPane(app, true);
    }
    LayoutFrame(app);
    InvalidateRect(p.tree, nullptr, TRUE);
}

bool FolderPaneBehind(const ViewerApp* app) {
    const FolderPane& p = app->pane;
    return p.shown && p.tree && (p.behind || (ReadDone(app) && !p.sorted) || p.labelsBehind);
}

void SyncFolderPane(ViewerApp* app, bool force) {
    FolderPane& p = app->pane;
    if (!p.shown || !p.tree) return;
    // Once sorted at the end of the read, every label is brought up to date
    // with the next refresh (each of the two takes tens of milliseconds for
    // 100,000 folders: apart, the input waits for one at a time).
    if (p.labelsBehind) {
        bool held = HoldTree(app);
        NoteWholeTree(p);
        RefreshLabels(app, true);
        p.labelsBehind = false;
        ReleaseTree(app, held);
        DrawTreeIfDue(app, true);
        UpdateNote(app);
        return;
    }
    bool done = ReadDone(app);
    DWORD now = GetTickCount();
    if (!force && !p.behind && !(done && !p.sorted) && now - p.lastRefresh < REFRESH_INTERVAL_MS) {
        DrawTreeIfDue(app, false);
        return;
    }
    p.lastRefresh = now;
    bool held = HoldTree(app);

    // The folders met since: each goes into its parent's list, and gets an
    // item at once when its parent is open.
    uint32_t known = CHKitFolderCount(app->archive);
    uint32_t count = known;
    if (!force && count - (uint32_t)p.folders.size() > FOLDERS_PER_REFRESH)
        count = (uint32_t)p.folders.size() + FOLDERS_PER_REFRESH;
    p.behind = count < known;
    bool batch = count > p.folders.size();
    if (batch) SendMessageA(p.tree, WM_SETREDRAW, FALSE, 0);
    for (uint32_t i = (uint32_t)p.folders.size(); i < count; i++) {
        CHKitFolder f;
        if (!GetFolder(app, i, &f)) break;
        p.folders.emplace_back();
        AddSortKey(p, f.name);
        if (i == 0) {
            p.folders[0].item = InsertItem(app, TVI_ROOT, TVI_LAST, TreeNode{0, 0}, false);
            continue;
        }
        uint32_t parent = (uint32_t)f.parent;
        p.folders[parent].children.push_back(i);
        if (p.folders[parent].open) AddFolderItem(app, parent, i);
    }
    for (uint32_t folder : p.opened) {
        CHKitFolder f;
        if (GetFolder(app, folder, &f)) SyncParts(app, folder, f.parts);
    }
    if (batch) SendMessageA(p.tree, WM_SETREDRAW, TRUE, 0);
    // The archive's root is open from its first subfolder on.
    if (!p.folders.empty() && !p.folders[0].open && !p.folders[0].children.empty()) {
        OpenFolder(app, 0);
        SendMessageA(p.tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)p.folders[0].item);
    }
    bool last = done && !p.sorted && !p.behind;
    if (last) {
        NoteWholeTree(p);
        SortOpenFolders(app);
        p.sorted = true;
        if (force) RefreshLabels(app, true);
        else p.labelsBehind = true;
    } else {
        RefreshLabels(app, false);
    }
    if (batch) InvalidateRect(p.tree, nullptr, FALSE);
    ReleaseTree(app, held);
    // Sorted without its labels brought up to date, it is drawn with them.
    if (!p.labelsBehind) DrawTreeIfDue(app, force);
    UpdateNote(app);
}

bool SelectNode(ViewerApp* app, const TreeNode& node, std::string* error, bool force) {
    FolderPane& p = app->pane;
    if (app->find.active) force = true;
    if (!force && node.folder == p.current.folder && node.part == p.current.part && app->view.open) {
        SelectItemQuietly(app, node);
        return true;
    }
    // Inside an engine command (a save's progress dialog) the view must stay.
    if (app->view.engineDepth > 0) {
        SelectItemQuietly(app, p.current);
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
    SelectItemQuietly(app, node);
    UpdateNote(app);
    if (GetFocus() == nullptr && app->view.display) SetFocus(app->view.display);
    return shown;
}

void SelectParentFolder(ViewerApp* app) {
    const TreeNode& now = app->pane.current;
    if (now.folder == NODE_ALL_ENTRIES || app->find.active) {
        // Above the top of an archive opened from an entry is the outer archive.
        std::string error;
        if (!app->find.active && !app->nested.empty() && !BackToOuterArchive(app, &error)) Report(app, error);
        return;
    }
    CHKitFolder f;
    if (!GetFolder(app, (uint32_t)now.folder, &f)) return;
    TreeNode parent = {f.parent < 0 ? NODE_ALL_ENTRIES : f.parent, 0};
    std::string error;
    if (!SelectNode(app, parent, &error)) Report(app, error, MB_ICONSTOP);
}

LRESULT OnFolderPaneNotify(ViewerApp* app, NMHDR* note) {
    if (!note || note->hwndFrom != app->pane.tree) return 0;
    switch (note->code) {
    case NM_CUSTOMDRAW:
        return DrawSelectionUnfocused(app, (NMTVCUSTOMDRAW*)note);
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW: {
        const NMTREEVIEWA* tv = (const NMTREEVIEWA*)note;
        size_t index = (size_t)(tv->itemNew.lParam & ~PART_ITEM);
        if ((tv->action & TVE_EXPAND) && !(tv->itemNew.lParam & PART_ITEM) && index < app->pane.nodes.size() &&
            app->pane.nodes[index].folder >= 0)
            OpenFolder(app, (uint32_t)app->pane.nodes[index].folder);
        return 0;
    }
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW: {
        if (app->pane.selecting) return 0;
        const NMTREEVIEWA* tv = (const NMTREEVIEWA*)note;
        size_t index = (size_t)(tv->itemNew.lParam & ~PART_ITEM);
        if (index >= app->pane.nodes.size()) return 0;
        TreeNode node = app->pane.nodes[index];
        std::string error;
        if (!SelectNode(app, node, &error)) Report(app, error, MB_ICONSTOP);
        return 0;
    }
    }
    return 0;
}

void WriteFolderTree(const ViewerApp* app, void (*write)(const std::string& text)) {
    uint32_t count = CHKitFolderCount(app->archive);
    if (count == 0) return;
    std::vector<std::string> names(count);
    std::vector<uint32_t> files(count), parts(count);
    std::vector<std::vector<uint32_t>> children(count);
    for (uint32_t i = 0; i < count; i++) {
        CHKitFolder f;
        if (!GetFolder(app, i, &f)) return;
        names[i] = f.name;
        files[i] = f.files;
        parts[i] = f.parts;
        if (f.parent >= 0 && (uint32_t)f.parent < i) children[(size_t)f.parent].push_back(i);
    }
    // Depth first without recursion: a tree may be tens of thousands deep.
    std::string out, path;
    struct Step {
        uint32_t folder;
        size_t next;        // the next child to visit
        size_t pathLength;  // of the path before this folder's name
    };
    std::vector<Step> stack;
    stack.push_back(Step{0, 0, 0});
    auto line = [&](uint32_t folder) {
        out += path.empty() ? std::string("/") : EscapeControls(CutText(path, TREE_PATH_MAX), GetACP() == CP_UTF8);
        out += "\t" + std::to_string(files[folder]);
        if (parts[folder] > 1) out += "\t" + std::to_string(parts[folder]) + " parts";
        out += "\r\n";
        if (out.size() >= WRITE_CHUNK) {
            write(out);
            out.clear();
        }
    };
    line(0);
    std::sort(children[0].begin(), children[0].end(),
              [&](uint32_t a, uint32_t b) { return names[a] < names[b]; });
    while (!stack.empty()) {
        Step& top = stack.back();
        std::vector<uint32_t>& kids = children[top.folder];
        if (top.next >= kids.size()) {
            path.resize(top.pathLength);
            stack.pop_back();
            continue;
        }
        uint32_t child = kids[top.next++];
        size_t before = path.size();
        path += names[child] + "/";
        std::sort(children[child].begin(), children[child].end(),
                  [&](uint32_t a, uint32_t b) { return names[a] < names[b]; });
        line(child);
        stack.push_back(Step{child, 0, before});
    }
    if (!out.empty()) write(out);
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
    std::string text = "folder " + (path.empty() ? std::string("/") : CutText(path, TREE_PATH_MAX));
    CHKitFolder f;
    if (GetFolder(app, (uint32_t)node.folder, &f) && f.parts > 1) text += ", " + PartText(node.part, f.parts);
    return text;
}
