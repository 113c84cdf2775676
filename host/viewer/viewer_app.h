// The viewer program's state and the operations its windows, menus and scripted
// runs share. One archive (or the demo) is shown per run.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "host/formats/folder_sort_keys.h"
#include "host/viewer/host_record.h"

enum : uint32_t { ENGINE_LIST_BOX_ID = 23 };

// What a node of the folder tree shows: the flat list of all entries, or one
// numbered part of a folder's files.
enum : int32_t { NODE_ALL_ENTRIES = -1 };
struct TreeNode {
    int32_t folder;  // NODE_ALL_ENTRIES, or the kit's folder number
    uint32_t part;   // from 0
};

// The tree's items of a kit folder. A folder's item is made once its parent is
// opened in the tree, and its subfolders' items once it is opened itself, so a
// tree of any size costs the items a person has opened.
struct FolderTreeItem {
    HTREEITEM item = nullptr;        // none until its parent is opened
    std::vector<uint32_t> children;  // kit numbers of its subfolders, as met
    bool open = false;               // its subfolders and parts have items
    uint32_t shownFiles = UINT32_MAX;  // the count its label shows
    bool shownChildren = false;        // whether its item shows a button
    std::vector<HTREEITEM> parts;    // the "part k of n" items, when n > 1
};

// What changed in the folder tree while its drawing was held, so that only
// that is drawn again: the rows whose label or button changed, the rows from
// each first new item on (the rows below it move down), or everything; and
// what the tree showed when it was last drawn.
struct HeldTreeChanges {
    bool whole = false;
    std::vector<HTREEITEM> rows;
    std::vector<HTREEITEM> parents;  // that got new items, each once
    std::vector<HTREEITEM> firstNew; // the first new item under each of them
    HTREEITEM firstShown = nullptr;  // the top row at the last drawing
    RECT client = {};
    DWORD bars = 0;                  // the scroll bars (style bits) shown then
};

struct FolderPane {
    HWND tree = nullptr;
    HWND note = nullptr;      // says what a folder without files of its own holds, where its list would be
    bool noteShown = false;
    bool shown = false;       // the archive has folders
    int width = 260;          // of the tree, in pixels
    bool dragging = false;    // the splitter is being moved
    HTREEITEM allEntries = nullptr;
    std::vector<TreeNode> nodes;      // by the items' lParam
    std::vector<FolderTreeItem> folders;  // by kit folder number, every folder the kit knows
    std::vector<uint32_t> opened;     // the folders whose children have items, in the order opened
    FolderSortKeys sortKeys;          // of name order, of every folder the kit knows
    TreeNode current = {NODE_ALL_ENTRIES, 0};
    uint32_t viewDocument = 0;  // the folder document the view shows; 0 for the archive's own
    DWORD lastRefresh = 0;
    DWORD lastDrawn = 0;        // when the tree was last drawn while the archive is read
    bool behind = false;        // folders the kit has met are not all in the tree yet
    bool drawBehind = false;    // the tree's drawing was held since it was last drawn
    bool holding = false;       // its drawing is held now
    HeldTreeChanges held;       // what changed while it was held, to be drawn
    bool sorted = false;        // the tree has been put in order after the read
    bool labelsBehind = false;  // sorted, but not every label brought up to date yet
    bool selecting = false;     // the viewer itself moves the tree's selection
    bool revealing = false;     // folders are being opened down to a node, drawing off all the while
};

// The column titles above the list (column_header.cpp).
struct ColumnHeader {
    HWND bar = nullptr;      // clips the titles to the list's width
    HWND control = nullptr;  // the header control, moved left with the list
    int height = 0;
    int offset = 0;          // the list's horizontal scroll offset
    int32_t edges[6] = {};   // the engine's column edges
};

// Find in the whole archive (find_box.cpp).
struct FindState {
    HWND label = nullptr, box = nullptr;
    int height = 0;          // of the strip at the top of the window
    bool active = false;     // the view shows the results
    bool quiet = false;      // the viewer itself sets the box's text
    std::string text;        // what the results hold
};
enum : UINT_PTR { FIND_TIMER = 8 };

// What the engine reported (DEN_SAVEREPORT) of the save commands of one save,
// summed over them: a save of every entry of an archive larger than one list
// runs one command per part of the flat list.
struct SaveTally {
    bool collecting = false;      // the viewer tells the user itself, not the engine
    int reports = 0;
    uint32_t entries = 0, saved = 0, kept = 0, failed = 0;
    uint32_t lastEntries = 0;     // of the last command
    bool stopped = false;         // the user cancelled
    uint32_t overwrite = 0;       // the answer for all files given so far (OVERWRITE_)
    std::string failures;         // "directory\name<TAB>reason<CR><LF>" per entry not saved
    std::string targetDir;
};

// An archive opened from an entry of another (entry_opening.cpp).
struct NestedArchive {
    std::string outerPath;   // the archive to go back to
    std::string outerName;   // as the title shows it
    TreeNode outerNode;      // and its folder shown then
    std::string name;        // the entry's name
    std::string tempPath;    // its extracted copy
};

// An extracted copy handed to a program or a window; it goes when they close.
struct TempCopy {
    std::string path;
    HANDLE process;  // the program showing it, or null
    HWND window;     // the viewer's text window showing it, or null
};
enum : UINT_PTR { TEMP_SWEEP_TIMER = 9 };
enum : UINT { WM_VIEW_EXTRACTED = WM_APP + 2 };
// An extracted entry waiting to be shown once the engine's command returns.
struct PendingView {
    std::string path, name;
};

struct ViewerApp {
    HostView view;
    uint32_t archive = 0;        // the archive's document (view.filter may be one of its folders)
    FolderPane pane;
    ColumnHeader header;
    FindState find;
    std::vector<std::string> recent;  // recently opened archives, newest first
    HINSTANCE instance = nullptr;
    HWND status = nullptr;       // status bar
    HACCEL accelerators = nullptr;
    bool scripted = false;       // no person watches: never wait for one
    // A scripted run that never shows its window (ViewerOptions::Unseen):
    // no status bar, folder tree, column titles or find box are made, each
    // a few milliseconds of the window system's work that nothing would see.
    bool unseen = false;
    bool trace = false;          // the engine's notifications go to stderr
    int selectedCount = 0;       // as of the last selection notification
    std::string lastViewedPath;  // of the last DEN_VIEWFILE
    std::string lastViewedName;
    uint64_t lastViewedSize = 0;
    int viewFileNotes = 0;
    SaveTally* saveTally = nullptr;  // where DEN_SAVEREPORT goes while the viewer runs a save
    bool saveCancelled = false;      // the engine's last save report: the user cancelled it
    // With --timing: when the archive's first view opened, and whether the end
    // of its read (the status "Archive read", the tree complete) was noted.
    LARGE_INTEGER archiveOpened = {};
    bool readNoted = false;
    std::vector<NestedArchive> nested;  // innermost last
    std::vector<TempCopy> temps;
    std::vector<PendingView> pendingViews;
    TreeNode restoreNode = {NODE_ALL_ENTRIES, 0};  // the outer archive's folder to show again
    bool restorePending = false;
    std::string commandNote;  // what the last save did, for the status line
    bool laidOut = false;     // the frame's panes were placed for laidOutSize
    SIZE laidOutSize = {};    // the frame's client size then
};

ViewerApp& App();

// Windows (viewer_window.cpp).
bool RegisterViewerClasses(HINSTANCE instance);
// Creates the frame with the display window and the two scroll windows, fills
// the record's window fields and opens the view. The frame stays hidden.
bool CreateViewerWindows(ViewerApp* app, std::string* error);
void UpdateStatus(ViewerApp* app);
// The engine's list box inside the display window.
HWND EngineListBox(const ViewerApp* app);
// Closes the view and destroys the windows (idempotent).
void CloseViewer(ViewerApp* app);
// Ends the engine's view and its display window, and gives up the folder
// document it showed; the scroll windows stay.
void CloseView(ViewerApp* app);
// Closes the engine's view, if open, and opens one on the document given; the
// sort order stays. A folder document the old view showed is given up.
bool ShowDocument(ViewerApp* app, uint32_t document, std::string* error);
// Places the panes in the frame.
void LayoutFrame(ViewerApp* app);
// Closes the current archive, views first, and opens another; on failure the
// current one stays. Recorded in the recent list when a person opened it;
// archives opened from entries are left.
bool OpenArchive(ViewerApp* app, const std::string& path, bool remember, std::string* error);
// The same without the recent list and the nesting: the archive shown changes.
bool ReplaceArchive(ViewerApp* app, const std::string& path, std::string* error);
void SetTitle(ViewerApp* app);

// The column titles (column_header.cpp).
bool CreateColumnHeader(ViewerApp* app);
// Places and titles the columns where the open view has them, with the sort
// order's arrow.
void SyncColumnHeader(ViewerApp* app);
// The list was scrolled horizontally to this offset.
void ScrollColumnHeader(ViewerApp* app, int offset);

// Find (find_box.cpp).
bool CreateFindBox(ViewerApp* app);
// Places the find strip across the top of a frame this wide; answers its height.
int PlaceFindBox(ViewerApp* app, int width);
void FocusFindBox(ViewerApp* app);
// The box's text changed: the results follow once typing pauses.
void OnFindBoxChange(ViewerApp* app);
void OnFindTimer(ViewerApp* app);
// Shows the files whose path holds the text; an empty text ends the find.
bool RunFind(ViewerApp* app, const std::string& text, std::string* error);
// Back to the folder shown before the find, the box emptied.
void EndFind(ViewerApp* app);
// The results are no folder of the tree: none is marked while they show.
void UnmarkFolderTree(ViewerApp* app);
// Ends the find's state and empties its box, leaving the view to the caller.
void LeaveFind(ViewerApp* app);
// Enter, Esc and Tab in the box; true when the key was taken.
bool FindBoxKey(ViewerApp* app, const MSG* m);
// What the status line says of the results.
std::string FindStatusText(const ViewerApp* app);

// The folder pane (folder_pane.cpp).
// A count with thousands separators, as the window shows counts.
std::string Grouped(uint64_t n);
bool CreateFolderPane(ViewerApp* app);
// Empties the tree and fills in what the archive's index holds so far.
void ResetFolderPane(ViewerApp* app);
// Adds the folders the filter has read since, and updates counts and parts
// (at most a few times a second while the archive is read, and once when it
// is done, when the tree is also put in order). Unless forced, one call adds
// at most a few thousand folders: FolderPaneBehind says whether more wait.
void SyncFolderPane(ViewerApp* app, bool force = false);
bool FolderPaneBehind(const ViewerApp* app);
// Shows a node's entries in the view (again when force is set, or when the
// view shows the results of a find, which it ends); false with a reason when it
// cannot.
bool SelectNode(ViewerApp* app, const TreeNode& node, std::string* error, bool force = false);
// The parent folder of the current node (Backspace).
void SelectParentFolder(ViewerApp* app);
// The tree's notifications.
LRESULT OnFolderPaneNotify(ViewerApp* app, NMHDR* note);
// Writes the folder tree, one line per folder: its path ("/" for the root,
// "a/b/"; cut with "..." beyond TREE_PATH_MAX bytes; control characters as
// escapes), a tab and its count of
// files, then a tab and "N parts" when it is shown in more than one part;
// children in name order.
enum : size_t { TREE_PATH_MAX = 1024 };
void WriteFolderTree(const ViewerApp* app, void (*write)(const std::string& text));
// The node of a folder path and part (from 0); false when there is none.
bool FindFolderNode(const ViewerApp* app, const std::string& path, uint32_t part, TreeNode* node);
// What the status line says of the current node, e.g. "folder src/lib, part 2 of 3".
std::string CurrentNodeText(const ViewerApp* app);

// Files opened from the window (open_files.cpp): the open dialog, dropped
// files and the recent list in the File menu.
void ShowOpenDialog(ViewerApp* app);
void OnDropFiles(ViewerApp* app, HDROP drop);
void LoadRecentList(ViewerApp* app);
// The full path of a file named on the command line or dropped, made without
// the system's rules that take com1.tar or nul.zip for a device.
std::string FullPathOf(const std::string& path);
void RememberRecent(ViewerApp* app, const std::string& path);
void OpenRecent(ViewerApp* app, size_t index);
void UpdateRecentMenu(ViewerApp* app, HMENU fileMenu);

// Commands (commands.cpp).
void SelectAll(ViewerApp* app);
// The selected entries as the engine renders them for the clipboard; false when
// the engine gave no text.
bool RenderSelection(ViewerApp* app, std::string* text);
// The engine's text of every entry (in list order) for a script or a
// terminal: the control characters of the names, directories and free texts
// written as escapes, so that each line is one entry and its tabs separate its
// fields; the clipboard keeps the bytes.
std::string ScriptListText(ViewerApp* app, const std::string& text);
// The directory and name of the entry at a list position ("dir\name"), as
// its record gives them; empty when there is none.
std::string EntryPathAt(ViewerApp* app, int position);
void CopySelection(ViewerApp* app);
// Asks the engine to save: action 1 the selection, 2 every entry. The status
// line then says how many were saved, and whether the save was cancelled.
void RequestSave(ViewerApp* app, uint32_t action);
// The parts of the flat list of every entry: more than 1 when the archive holds
// more entries than one list.
uint32_t FlatListParts(ViewerApp* app);
// Runs a save (ARCACTION_) into targetDir (empty: the engine asks) and sums
// the engine's reports into tally. With wholeArchive, while the view shows all
// entries, every part of the flat list is saved in turn, the first part's
// directory and answers going on to the next; the view shows all entries again
// afterwards. False when no part was saved at all (the user cancelled the
// choice of folder).
bool SaveEntries(ViewerApp* app, uint32_t action, const std::string& targetDir, bool wholeArchive, SaveTally* tally);
// The window's Save All: with the flat list in parts, every part, and one
// message of what was not saved.
void SaveAllFromWindow(ViewerApp* app);
// Runs fn on the view of each part of the flat list in turn, each read to its
// end, and shows all entries again afterwards (with the selection they had);
// false when a part could not be shown. The parts are the archive's files in
// the order read (the view's own first), or, with listed, in the list's sort
// order: the parts one after the other are then the whole archive as one list
// would show it.
bool ForEachFlatPart(ViewerApp* app, const std::function<void(uint32_t part)>& fn, std::string* error,
                     bool listed = false);
// The lines selected in the view, to be selected again in a view made anew on
// the same document.
struct ListSelection {
    bool all = false;
    std::vector<int> positions;  // when not all
};
ListSelection TakeSelection(ViewerApp* app);
void GiveSelection(ViewerApp* app, const ListSelection& selection);
// Makes the view show one part of the flat list, read to its end: of the files
// in the order read (0 the archive's own), or with listed in the list's sort
// order (the same in the archive's order).
bool ShowFlatPart(ViewerApp* app, uint32_t part, std::string* error, bool listed = false);
// Whether the list is in the archive's order (either way round).
bool PartsAsRead(ViewerApp* app);
// Whether a copy or a printout of the view (of its selection, with
// selectionOnly) is one of every entry of an archive larger than one list:
// the view shows all entries, every line of it is taken, and the archive
// (read to its end first) holds more than one list. Such a copy or printout
// takes each part of the flat list in turn.
bool TakesWholeArchive(ViewerApp* app, bool selectionOnly);

// Entries written whole so far: by the filter, or as storages copied out.
uint32_t EntriesWritten(ViewerApp* app);
// What the status line says of a save of asked entries that wrote written.
std::string SaveNote(int asked, int written, bool cancelled);
void SetSortOrder(ViewerApp* app, uint32_t order);
void ShowSortDialog(ViewerApp* app);
void OpenCaretEntry(ViewerApp* app);
// Puts the caret on the first line whose entry is called name (a path with
// directories matches the name and its directories), that line alone selected.
bool SelectEntryNamed(ViewerApp* app, const std::string& name, std::string* error);
// The same, and opens it.
bool OpenEntryNamed(ViewerApp* app, const std::string& name, std::string* error);
// Prints through the system's print dialog; without a printer it says so, and
// offers the print preview when asked to.
void PrintList(ViewerApp* app, bool offerPreview = true);
// The print preview window (print_preview.cpp).
void ShowPrintPreview(ViewerApp* app);
bool IsPreviewWindow(HWND window);
// The pages the open preview shows; 0 without one.
int PreviewPageCount();
void ShowContextMenu(ViewerApp* app, int x, int y);
// The engine's own text of a string table entry, or fallback.
std::string EngineString(const ViewerApp* app, UINT id, const char* fallback);

// Properties (entry_properties.cpp): every field of the caret line's entry,
// one "label:<tab>value" line each; false when there is no entry.
bool CaretEntryProperties(ViewerApp* app, std::string* text);
void ShowProperties(ViewerApp* app);
// A modal window with a text that can be read and copied.
void ShowTextDialog(ViewerApp* app, const char* caption, const std::string& text);
// Help > Keyboard Shortcuts (keyboard_help.cpp): one "keys<tab>what" line each.
std::string KeyboardShortcutsText(const ViewerApp* app);
void ShowKeyboardShortcuts(ViewerApp* app);

// Pages (page_output.cpp). Prints every entry, or the selected ones, on dc page
// by page: the sink starts each page (numbered from 1) before the viewer draws
// its title band (the archive's name, "page N of M", the column titles) and the
// engine its entries, and ends it after. The pages are counted first, on a
// memory device like dc; counted gets that number. Every entry of an archive
// larger than one list (see TakesWholeArchive) is printed part after part of
// the flat list, each part from a new page, its band naming the part, the
// pages numbered on. Answers the pages printed, -1 (with the error) when a
// part could not be shown.
struct PageSink {
    virtual bool BeginPage(int page) = 0;   // false stops the job
    virtual bool EndPage(int page) = 0;
    virtual ~PageSink() {}
};
int PrintPages(ViewerApp* app, HDC dc, const RECT& printable, bool selectionOnly, PageSink* sink,
               int* counted = nullptr, std::string* error = nullptr);
// Where a page starts in the engine's print job: its range, and the part of
// the flat list it is of (0 of 1 for a list in one part).
struct PageStart {
    PrintRange range;
    uint32_t part;
    uint32_t parts;
};
// Counts the pages of the whole list, or of the selection, without printing;
// each page's start goes into starts when given. -1 with the error when a part
// of the flat list could not be shown.
int CountPages(ViewerApp* app, HDC dc, const RECT& printable, bool selectionOnly, std::vector<PageStart>* starts,
               std::string* error);
// The preview's page: US Letter in landscape at the screen's 96 pixels per
// inch, half an inch of margin. Landscape, because the engine places the
// columns of an entry's first line by the font's widest character, and with
// fonts whose widest character is broad the last column would fall off an
// upright page.
enum : int { PREVIEW_WIDTH = 1056, PREVIEW_HEIGHT = 816, PREVIEW_MARGIN = 48 };
inline RECT PreviewPrintable() {
    RECT r = {PREVIEW_MARGIN, PREVIEW_MARGIN, PREVIEW_WIDTH - PREVIEW_MARGIN, PREVIEW_HEIGHT - PREVIEW_MARGIN};
    return r;
}
// Draws one page of the whole list, found by a counting run, on a page-sized
// bitmap's dc; the view must show the page's part of the flat list.
bool DrawPreviewPage(ViewerApp* app, HDC dc, const RECT& printable, const PageStart& start, int page, int pages);
// What each page's band names: the archive (an entry's name for one opened
// from an entry), and the folder or the find shown.
std::string PageTitle(const ViewerApp* app);
// A text in the viewer's code page as UTF-16, for the Unicode calls.
std::wstring WideText(const std::string& text);
bool WriteBitmapFile(HDC dc, HBITMAP bitmap, const std::string& path);
// Renders every page of the whole list onto page-sized bitmaps, saved as
// page-001.bmp, ... in dir. Answers the number of pages, -1 on failure.
int PrintPreview(ViewerApp* app, const std::string& dir, std::string* error);
// Captures the frame window as it is on the screen into a BMP file.
bool CaptureWindow(HWND window, const std::string& path, std::string* error);

// The extracted file the engine hands over with DEN_VIEWFILE (entry_opening.cpp).
void OnViewFile(ViewerApp* app, const uint8_t* request);
// DEN_SAVEREPORT: kept in the save's tally while the viewer runs one; answers
// 1 when the viewer tells the user itself.
LRESULT OnSaveReport(ViewerApp* app, const SaveReport* report);
// The entries a save did not save, each with its reason, as the engine's
// reports list them.
struct SaveFailure {
    std::string entry;   // "directory\name"
    std::string reason;
};
std::vector<SaveFailure> SaveFailures(const SaveTally& tally);
// The entries not saved, for a person: how many, and the first of them.
std::string SaveTallyText(const SaveTally& tally, size_t maxNamed);
// Shows an extracted archive in place of the current one, which Back brings
// back; false, the copy removed, when it cannot be read.
bool EnterArchive(ViewerApp* app, const std::string& path, const std::string& name, std::string* error);
// Shows the entries the engine extracted, now that its command has returned.
void OnViewExtracted(ViewerApp* app);
bool BackToOuterArchive(ViewerApp* app, std::string* error);
// Shows the outer archive's folder again once its reading has reached it.
void RestoreFolder(ViewerApp* app);
// Forgets the archives opened from entries and removes their copies.
void LeaveNestedArchives(ViewerApp* app);
// The archive's name as the title and the tree show it: an entry's name for
// an archive opened from one.
std::string ShownArchiveName(const ViewerApp* app);
// " in outer.zip" for each archive around the one shown.
std::string NestingText(const ViewerApp* app);
void SweepTempCopies(ViewerApp* app);
void TempCopyWindowClosed(ViewerApp* app, HWND window);
// Removes every copy left (the viewer closes).
void RemoveTempCopies(ViewerApp* app);
// True when no extracted copy, entered archive or copy waiting to be shown is
// left for RemoveTempCopies.
bool NothingLeftToRemove(const ViewerApp* app);
bool IsTextWindow(HWND window);
// The viewer's own text window on a file; null when it is no text.
HWND ShowTextWindow(ViewerApp* app, const std::string& name, const std::string& path);

// With --timing, notes on stderr once the milliseconds from the archive's
// open until it is read with its tree, and, in the window, the longest the
// input waited meanwhile (negative: not measured) and how much of the time
// went into drawing the window (none in a scripted run).
struct ReadDrawing {
    double showMs = 0;   // showing the frame and its first paint
    double totalMs = 0;  // that, and the paints, status lines and tree drawings while reading
};
void NoteArchiveRead(ViewerApp* app, double longestWaitMs, const ReadDrawing* drawing = nullptr);
// Starts the time of a newly opened archive.
void StartArchiveTiming(ViewerApp* app);

// Messages for the person, or for stderr in a scripted run.
void Report(ViewerApp* app, const std::string& text, UINT icon = MB_ICONINFORMATION);
// The About box (version, copyright, licence and third-party notices), and
// the version line that --version writes.
void ShowAbout(ViewerApp* app);
std::string ViewerVersionLine();
void WriteStdout(const std::string& text);
void WriteStderr(const std::string& text);
