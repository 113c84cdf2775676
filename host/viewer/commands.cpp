// The viewer's commands, each driving the engine through its host messages only:
// selection, clipboard text, save requests, the sort order, opening an entry and
// printing.
#include <windows.h>
#include <cderr.h>
#include <commdlg.h>
#include <winspool.h>
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/chunks/qtvch.h"
#include "host/formats/chunk_builder.h"
#include "host/formats/chunk_records.h"
#include "host/formats/script_text.h"
#include "host/viewer/resource_ids.h"
#include "host/viewlib/qtvvw.h"
#include "host/viewer/viewer_app.h"
#include "vovav/protocol.h"

namespace {

// The engine's text block, or 0 when it rendered nothing.
HGLOBAL RenderSelectionBlock(ViewerApp* app) {
    TextRequest request = {};
    request.format = CF_TEXT;
    SendEngine(&app->view, DEM_RENDERTEXT, 0, (LPARAM)&request);
    return request.handle;
}

// The text of a block, read no further than the block reaches.
std::string BlockText(HGLOBAL block) {
    std::string text;
    SIZE_T size = GlobalSize(block);
    const char* p = (const char*)GlobalLock(block);
    if (!p) return text;
    const char* end = (const char*)memchr(p, 0, size);
    text.assign(p, end ? (size_t)(end - p) : size);
    GlobalUnlock(block);
    return text;
}

void RefreshSelection(ViewerApp* app) {
    int n = (int)SendMessageA(EngineListBox(app), LB_GETSELCOUNT, 0, 0);
    app->selectedCount = n > 0 ? n : 0;
    UpdateStatus(app);
}

// Which radio button of the engine's sort dialog stands for which order.
const struct {
    int id;
    uint32_t order;
} kSortButtons[] = {{201, SORT_INTERNAL}, {102, SORT_NAME}, {100, SORT_SIZE}, {103, SORT_DATETIME}};
// The check box that adds SORT_DESCENDING.
const int kSortDescendingBox = 204;

INT_PTR CALLBACK SortDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        uint32_t current = (uint32_t)lParam & ~(uint32_t)SORT_DESCENDING;
        int checked = 201;
        for (const auto& b : kSortButtons)
            if (b.order == current) checked = b.id;
        for (const auto& b : kSortButtons) CheckDlgButton(dialog, b.id, b.id == checked ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kSortDescendingBox, ((uint32_t)lParam & SORT_DESCENDING) ? BST_CHECKED : BST_UNCHECKED);
        SetFocus(GetDlgItem(dialog, checked));
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            for (const auto& b : kSortButtons)
                if (IsDlgButtonChecked(dialog, b.id) == BST_CHECKED) {
                    bool descending = IsDlgButtonChecked(dialog, kSortDescendingBox) == BST_CHECKED;
                    EndDialog(dialog, (INT_PTR)(b.order | (descending ? (uint32_t)SORT_DESCENDING : 0u)));
                    return TRUE;
                }
            EndDialog(dialog, 0);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case 203:
            MessageBoxA(dialog,
                        "Choose the order of the list: the order of the entries in the archive, "
                        "or by file name, file size, or file date and time; Descending turns it round. A click on "
                        "a column's title sorts by that column, a second click reverses the order.",
                        "Sort Order", MB_OK | MB_ICONINFORMATION);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

bool SameText(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// A directory as written with '\', without leading ".\" parts (some archives
// store their directories so).
std::string PlainDirectory(std::string dir) {
    for (char& c : dir)
        if (c == '/') c = '\\';
    while (dir.compare(0, 2, ".\\") == 0) dir.erase(0, 2);
    if (dir == ".") dir.clear();
    return dir;
}

}  // namespace

std::string EngineString(const ViewerApp* app, UINT id, const char* fallback) {
    char text[128];
    if (app->view.engine && LoadStringA(app->view.engine, id, text, sizeof text) > 0) return text;
    return fallback;
}

void SelectAll(ViewerApp* app) {
    SendEngine(&app->view, DEM_SELECTALL);
    RefreshSelection(app);
}

bool RenderSelection(ViewerApp* app, std::string* text) {
    HGLOBAL block = RenderSelectionBlock(app);
    if (!block) return false;
    *text = BlockText(block);
    GlobalFree(block);
    return true;
}

namespace {

// What the engine's text shows of an entry, from its record as the kit laid
// it out: the name, the directory ('/' shown as '\\'), the free text, and how
// many value fields (date, time, size, code) stand between.
struct ShownEntry {
    std::string name, path, text;
    bool hasText = false;
    size_t values = 1;  // the code field is always written, empty when missing
};

// The field's text up to its first 0 byte in *out (empty when the record has
// no such field); true when the field is there with at least one byte. The
// string keeps its room from entry to entry.
bool FieldText(const uint8_t* record, uint32_t length, uint8_t tag, std::string* out) {
    const uint8_t* data;
    uint32_t n;
    out->clear();
    if (!RecordFieldBytes(record, length, tag, &data, &n)) return false;
    const uint8_t* end = (const uint8_t*)memchr(data, 0, n);
    out->assign((const char*)data, end ? (size_t)(end - data) : n);
    return n > 0;
}

bool FieldPresent(const uint8_t* record, uint32_t length, uint8_t tag) {
    const uint8_t* data;
    uint32_t n;
    return RecordFieldBytes(record, length, tag, &data, &n) && n > 0;
}

bool ReadShownEntry(ViewerApp* app, int16_t entry, ShownEntry* e) {
    uint8_t record[KIT_CHUNK_SIZE];
    uint32_t length = CHKitEntryRecord(app->view.header()->filterHandle, app->view.header()->sectionNumber, entry,
                                       record, sizeof record);
    if (length == 0 || length > sizeof record) return false;
    FieldText(record, length, ARCF_NAME, &e->name);
    FieldText(record, length, ARCF_PATH, &e->path);
    for (char& c : e->path)
        if (c == '/') c = '\\';
    e->hasText = FieldText(record, length, ARCF_TEXT, &e->text);
    e->values = 1;
    for (uint8_t tag : {ARCF_DATE, ARCF_TIME, ARCF_SIZE})
        if (FieldPresent(record, length, tag)) e->values++;
    return true;
}

// Where the value field that begins at from ends: its tab, CR or LF; npos
// when the text ends first.
size_t ValueEnd(const std::string& text, size_t from) {
    const char* s = text.data();
    for (size_t i = from; i < text.size(); i++)
        if (s[i] == '\t' || s[i] == '\r' || s[i] == '\n') return i;
    return std::string::npos;
}

bool StartsWithAt(const std::string& text, size_t at, const std::string& part) {
    return text.size() >= at && text.compare(at, part.size(), part) == 0;
}

// Where the entry's line ends in the text, from p, the end of its value
// fields: behind its tab-led directory and free text and the CR LF; npos when
// the text there is not the entry's.
size_t LineTailEnd(const std::string& text, size_t p, const ShownEntry& f) {
    auto tabbed = [&](const std::string& part) {
        if (p >= text.size() || text[p] != '\t' || !StartsWithAt(text, p + 1, part)) return false;
        p += 1 + part.size();
        return true;
    };
    if (!f.path.empty() && !tabbed(f.path)) return std::string::npos;
    if (f.hasText && !tabbed(f.text)) return std::string::npos;
    return p <= text.size() && text.compare(p, 2, "\r\n") == 0 ? p + 2 : std::string::npos;
}

// The entry of each of the list's count lines, read from the view's chunk
// table rather than asked of the list box line by line (each question a call
// through the window system): a list in internal order holds the entries of
// the listable rows in increasing number, once for each row that holds them.
// Empty when that is not known to be the list: in another order, or when the
// list holds another number of lines or its first or last line another entry.
std::vector<int16_t> LineEntries(ViewerApp* app, HWND list, int count) {
    std::vector<int16_t> entries;
    if (count <= 0 || OptionValue(&app->view, OPT_ARCSORT) != SORT_INTERNAL) return entries;
    const HostHeader* h = app->view.header();
    const uint8_t* info = (const uint8_t*)CHLockSectionInfo(h->filterHandle, h->sectionNumber);
    uint32_t tableHandle = 0;
    if (info) memcpy(&tableHandle, info + SECTION_INFO_TABLE, sizeof tableHandle);
    CHUnlockSectionInfo(h->filterHandle, h->sectionNumber);
    HGLOBAL table = (HGLOBAL)(uintptr_t)tableHandle;
    uint32_t rows = CHTotalChunks(h->sectionNumber, h->filterHandle);
    const uint8_t* bytes = table ? (const uint8_t*)GlobalLock(table) : nullptr;
    if (!bytes) return entries;
    if ((SIZE_T)rows * CHUNK_ROW_SIZE <= GlobalSize(table)) entries = ListableEntriesInOrder(bytes, rows);
    GlobalUnlock(table);
    auto lineEntry = [&](int line) { return (int16_t)SendMessageA(list, LB_GETITEMDATA, (WPARAM)line, 0); };
    if (entries.size() != (size_t)count || lineEntry(0) != entries.front() || lineEntry(count - 1) != entries.back())
        entries.clear();
    return entries;
}

}  // namespace

std::string EntryPathAt(ViewerApp* app, int position) {
    HWND list = EngineListBox(app);
    if (position < 0 || position >= (int)SendMessageA(list, LB_GETCOUNT, 0, 0)) return std::string();
    ShownEntry f;
    if (!ReadShownEntry(app, (int16_t)SendMessageA(list, LB_GETITEMDATA, position, 0), &f)) return std::string();
    return f.path.empty() ? f.name : f.path + "\\" + f.name;
}

std::string ScriptListText(ViewerApp* app, const std::string& text) {
    const bool utf8 = GetACP() == CP_UTF8;
    HWND list = EngineListBox(app);
    const int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    const std::vector<int16_t> entries = LineEntries(app, list, count);
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    ShownEntry f;
    size_t at = 0;
    for (int i = 0; i < count && at < text.size(); i++) {
        // The line is the name, the value fields (which hold no tab, CR or
        // LF), then the directory and the free text: the entry's own fields
        // tell where its texts begin and end, whatever bytes they hold.
        const int16_t entry = entries.empty() ? (int16_t)SendMessageA(list, LB_GETITEMDATA, i, 0) : entries[(size_t)i];
        bool known = ReadShownEntry(app, entry, &f);
        size_t p = at + f.name.size();
        bool fits = known && StartsWithAt(text, at, f.name);
        for (size_t v = 0; fits && v < f.values; v++) {
            fits = p < text.size() && text[p] == '\t';
            if (fits) p = ValueEnd(text, p + 1);
            if (p == std::string::npos) fits = false;
        }
        size_t end = fits ? LineTailEnd(text, p, f) : std::string::npos;
        if (end != std::string::npos) {
            AppendEscaped(&out, f.name.data(), f.name.size(), utf8);
            out.append(text, at + f.name.size(), p - at - f.name.size());
            if (!f.path.empty()) {
                out += '\t';
                AppendEscaped(&out, f.path.data(), f.path.size(), utf8, false);
            }
            if (f.hasText) {
                out += '\t';
                AppendEscaped(&out, f.text.data(), f.text.size(), utf8);
            }
            out += "\r\n";
            at = end;
            continue;
        }
        // Not the line expected: the rest of the text up to its next line
        // end, escaped but for its tabs.
        end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> fields = Fields(text.substr(at, end - at));
        for (size_t k = 0; k < fields.size(); k++) {
            if (k) out += '\t';
            AppendEscaped(&out, fields[k].data(), fields[k].size(), utf8);
        }
        out += "\r\n";
        at = end + 2;
    }
    return out;
}

namespace {

// Hands a text to the clipboard as the engine's blocks are: CF_TEXT, ending in two 0 bytes.
bool PutOnClipboard(ViewerApp* app, HGLOBAL block) {
    if (!OpenClipboard(app->view.frame)) {
        GlobalFree(block);
        Report(app, "The clipboard is in use by another program.", MB_ICONEXCLAMATION);
        return false;
    }
    EmptyClipboard();
    // From here on the clipboard owns the block.
    bool taken = SetClipboardData(CF_TEXT, block) != nullptr;
    if (!taken) GlobalFree(block);
    CloseClipboard();
    return taken;
}

HGLOBAL TextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 2);
    char* p = block ? (char*)GlobalLock(block) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    memcpy(p, text.data(), text.size());
    GlobalUnlock(block);
    return block;
}

// Every entry of an archive larger than one list: the engine's text of each
// part of the flat list in turn, the whole or nothing.
void CopyWholeArchive(ViewerApp* app) {
    std::string text, error;
    uint32_t lines = 0;
    bool rendered = true;
    bool whole = ForEachFlatPart(app,
                                 [&](uint32_t part) {
                                     if (!rendered) return;
                                     SelectAll(app);
                                     std::string partText;
                                     rendered = RenderSelection(app, &partText);
                                     if (!rendered) error = "part " + std::to_string(part + 1) + " of the list gave no text";
                                     lines += (uint32_t)SendMessageA(EngineListBox(app), LB_GETCOUNT, 0, 0);
                                     text += partText;
                                 },
                                 &error, true);
    if (!whole || !rendered) {
        Report(app, "Nothing was copied: " + error + ".", MB_ICONEXCLAMATION);
        return;
    }
    HGLOBAL block = TextBlock(text);
    if (!block) {
        Report(app, "Nothing was copied: the text of " + Grouped(lines) + " entries does not fit in memory.",
               MB_ICONEXCLAMATION);
        return;
    }
    if (!PutOnClipboard(app, block)) return;
    app->commandNote = "Copied " + Grouped(lines) + " entries.";
    UpdateStatus(app);
}

}  // namespace

void CopySelection(ViewerApp* app) {
    if (TakesWholeArchive(app, true)) {
        CopyWholeArchive(app);
        return;
    }
    HGLOBAL block = RenderSelectionBlock(app);
    if (!block) {
        Report(app, "Nothing is selected to copy.");
        return;
    }
    PutOnClipboard(app, block);
}

void RequestSave(ViewerApp* app, uint32_t action) {
    int asked = action == ARCACTION_SAVE_ALL ? (int)SendMessageA(EngineListBox(app), LB_GETCOUNT, 0, 0)
                                             : app->selectedCount;
    uint32_t before = EntriesWritten(app);
    app->view.cancelSeen = false;
    app->saveCancelled = false;
    SetOptionValue(&app->view, OPT_ARCACTION, action);
    SendEngine(&app->view, DEM_OPTIONCHANGED, 0, OPT_ARCACTION);
    // Cancelled in the progress dialog or at the overwrite question.
    app->commandNote = SaveNote(asked, (int)(EntriesWritten(app) - before), app->view.cancelSeen || app->saveCancelled);
    RefreshSelection(app);
}

LRESULT OnSaveReport(ViewerApp* app, const SaveReport* report) {
    if (report->size != SAVE_REPORT_SIZE) return 0;
    app->saveCancelled = app->saveCancelled || report->stopped;
    SaveTally* t = app->saveTally;
    if (!t) return 0;
    t->reports++;
    t->entries += report->entries;
    t->saved += report->saved;
    t->kept += report->kept;
    t->failed += report->failed;
    t->lastEntries = report->entries;
    t->stopped = t->stopped || report->stopped;
    t->overwrite = report->overwrite;
    if (report->failures) t->failures += report->failures;
    char dir[sizeof report->targetDir + 1] = {0};
    memcpy(dir, report->targetDir, sizeof report->targetDir);
    t->targetDir = dir;
    return t->collecting ? 1 : 0;
}

std::vector<SaveFailure> SaveFailures(const SaveTally& tally) {
    std::vector<SaveFailure> out;
    size_t start = 0;
    while (start < tally.failures.size()) {
        size_t end = tally.failures.find("\r\n", start);
        if (end == std::string::npos) end = tally.failures.size();
        std::string line = tally.failures.substr(start, end - start);
        // The reason holds no tab; the name may.
        size_t tab = line.rfind('\t');
        if (tab == std::string::npos) out.push_back({line, std::string()});
        else out.push_back({line.substr(0, tab), line.substr(tab + 1)});
        start = end + 2;
    }
    return out;
}

std::string SaveTallyText(const SaveTally& tally, size_t maxNamed) {
    std::string text = Grouped(tally.failed) + " of " + Grouped(tally.entries) + " entries were not saved:";
    size_t named = 0;
    for (const SaveFailure& f : SaveFailures(tally)) {
        if (named == maxNamed) break;
        text += "\n" + f.entry + (f.reason.empty() ? "" : ": " + f.reason);
        named++;
    }
    if (tally.failed > named) text += "\n... and " + Grouped(tally.failed - named) + " more.";
    return text;
}

namespace {

// The whole save's state for the next command: its directory (empty: the
// engine asks), the answer for all files, and where it stands.
void GiveSaveTarget(ViewerApp* app, const std::string& dir, uint32_t overwrite, uint32_t doneBefore,
                    uint32_t wholeCount) {
    SaveTarget target = {};
    target.size = SAVE_TARGET_SIZE;
    target.overwrite = overwrite;
    target.doneBefore = doneBefore;
    target.wholeCount = wholeCount;
    if (dir.size() < sizeof target.targetDir) memcpy(target.targetDir, dir.c_str(), dir.size() + 1);
    const uint8_t* bytes = (const uint8_t*)&target;
    app->view.options[OPT_ARCTARGET] = std::vector<uint8_t>(bytes, bytes + sizeof target);
}

uint32_t ArchiveEntries(ViewerApp* app) {
    CHKitFilterStatus whole;
    CHKitGetStatus(app->archive, &whole);
    return whole.entriesListed + whole.entriesLeftOut;
}

bool ShowsAllEntries(const ViewerApp* app) { return app->pane.current.folder == NODE_ALL_ENTRIES && !app->find.active; }

}  // namespace

uint32_t FlatListParts(ViewerApp* app) {
    if (CHKitFolderCount(app->archive) == 0) return 1;
    uint32_t entries = ArchiveEntries(app), capacity = 32767;
    return entries <= capacity ? 1 : (entries + capacity - 1) / capacity;
}

ListSelection TakeSelection(ViewerApp* app) {
    ListSelection s;
    HWND list = EngineListBox(app);
    int selected = (int)SendMessageA(list, LB_GETSELCOUNT, 0, 0);
    s.all = selected > 0 && selected == (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    if (selected > 0 && !s.all) {
        s.positions.resize((size_t)selected);
        SendMessageA(list, LB_GETSELITEMS, (WPARAM)selected, (LPARAM)s.positions.data());
    }
    return s;
}

void GiveSelection(ViewerApp* app, const ListSelection& s) {
    if (s.all) {
        SelectAll(app);
        return;
    }
    HWND list = EngineListBox(app);
    for (int position : s.positions) SendMessageA(list, LB_SETSEL, TRUE, position);
    RefreshSelection(app);
}

bool PartsAsRead(ViewerApp* app) {
    return (OptionValue(&app->view, OPT_ARCSORT) & ~(uint32_t)SORT_DESCENDING) == SORT_INTERNAL;
}

bool ShowFlatPart(ViewerApp* app, uint32_t part, std::string* error, bool listed) {
    uint32_t document = 0;
    if (listed && !PartsAsRead(app)) document = CHKitOpenListPart(app->archive, OptionValue(&app->view, OPT_ARCSORT), part);
    else document = part == 0 ? app->archive : CHKitOpenFolder(app->archive, KIT_FOLDER_ALL_FILES, part);
    bool shown = document && ShowDocument(app, document, error);
    if (!shown) {
        if (error->empty()) *error = "part " + std::to_string(part + 1) + " of the list cannot be shown";
        return false;
    }
    ProduceAll(&app->view);
    return true;
}

bool ForEachFlatPart(ViewerApp* app, const std::function<void(uint32_t part)>& fn, std::string* error, bool listed) {
    ProduceAll(&app->view);
    const uint32_t parts = ShowsAllEntries(app) ? FlatListParts(app) : 1;
    // In the list's order the parts come last first when it is reversed.
    const bool backwards = listed && (OptionValue(&app->view, OPT_ARCSORT) & SORT_DESCENDING) != 0;
    // The view shows the archive's own first part when this starts, the
    // listed first part too in the archive's order. Its selection is given
    // back when it is shown again.
    const bool ownIsFirst = !listed || PartsAsRead(app);
    const ListSelection selection = parts > 1 ? TakeSelection(app) : ListSelection();
    bool shown = true, moved = false;
    uint32_t shownPart = 0;
    for (uint32_t k = 0; k < parts && shown; k++) {
        const uint32_t part = backwards ? parts - 1 - k : k;
        if (parts > 1 && (part != shownPart || (!moved && !ownIsFirst))) {
            shown = ShowFlatPart(app, part, error, listed);
            moved = true;
        }
        if (!shown) break;
        shownPart = part;
        fn(part);
    }
    if (moved && (shownPart != 0 || !ownIsFirst)) {
        std::string again;
        if (ShowFlatPart(app, 0, &again)) GiveSelection(app, selection);
    }
    return shown;
}

bool TakesWholeArchive(ViewerApp* app, bool selectionOnly) {
    if (!ShowsAllEntries(app) || CHKitFolderCount(app->archive) == 0) return false;
    HWND list = EngineListBox(app);
    auto everyLine = [&] {
        int selected = (int)SendMessageA(list, LB_GETSELCOUNT, 0, 0);
        return selected > 0 && selected == (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    };
    // A selection of some lines is not the whole list, even before the list is complete.
    if (selectionOnly && !everyLine()) return false;
    ProduceAll(&app->view);
    if (selectionOnly && !everyLine()) return false;
    return FlatListParts(app) > 1;
}

bool SaveEntries(ViewerApp* app, uint32_t action, const std::string& targetDir, bool wholeArchive, SaveTally* tally) {
    SaveTally* outer = app->saveTally;
    app->saveTally = tally;
    const bool inParts = wholeArchive && ShowsAllEntries(app) && FlatListParts(app) > 1;
    const uint32_t wholeCount = inParts ? ArchiveEntries(app) : 0;
    std::string dir = targetDir;
    uint32_t done = 0;
    bool ended = false;
    auto savePart = [&](uint32_t part) {
        if (ended) return;
        if (!dir.empty() || inParts) GiveSaveTarget(app, dir, tally->overwrite, done, wholeCount);
        int before = tally->reports;
        RequestSave(app, action);
        // No report: nothing was saved (the choice of folder was cancelled).
        if (tally->reports == before || tally->stopped) {
            ended = true;
            return;
        }
        dir = tally->targetDir;
        done += tally->lastEntries;
    };
    std::string error;
    bool whole = true;
    if (inParts) {
        whole = ForEachFlatPart(app, savePart, &error);
    } else {
        savePart(0);
    }
    // A target the engine did not take (it ran no command) is not left for the next save.
    app->view.options.erase(OPT_ARCTARGET);
    if (!whole) {
        tally->failed += wholeCount > done ? wholeCount - done : 0;
        tally->failures += "(entries " + std::to_string(done + 1) + " to " + std::to_string(wholeCount) + ")\t" +
                           error + "\r\n";
    }
    app->saveTally = outer;
    return tally->reports > 0;
}

void SaveAllFromWindow(ViewerApp* app) {
    if (!(ShowsAllEntries(app) && FlatListParts(app) > 1)) {
        RequestSave(app, ARCACTION_SAVE_ALL);
        return;
    }
    SaveTally tally;
    tally.collecting = true;
    SaveEntries(app, ARCACTION_SAVE_ALL, std::string(), true, &tally);
    // The status line tells of the whole save, not of its last part.
    if (tally.reports > 0) {
        app->commandNote = SaveNote((int)ArchiveEntries(app), (int)tally.saved, tally.stopped);
        RefreshSelection(app);
    }
    if (tally.failed > 0) Report(app, SaveTallyText(tally, 20), MB_ICONEXCLAMATION);
}

uint32_t EntriesWritten(ViewerApp* app) { return CHKitExtractionsDone(app->view.filter) + VWKitStorageCopies(); }

std::string SaveNote(int asked, int written, bool cancelled) {
    auto entries = [](int n) { return Grouped((uint64_t)(n > 0 ? n : 0)) + (n == 1 ? " entry" : " entries"); };
    if (cancelled) return "Save cancelled: " + entries(written) + " of " + Grouped((uint64_t)asked) + " saved.";
    if (written >= asked && asked > 0) return "Saved " + entries(written) + ".";
    if (written == 0) return "Nothing was saved.";
    // The save went on to its last entry; the others were kept or could not be saved.
    return entries(written) + " of " + Grouped((uint64_t)asked) + " saved.";
}

void SetSortOrder(ViewerApp* app, uint32_t order) {
    SetOptionValue(&app->view, OPT_ARCSORT, order);
    SendEngine(&app->view, DEM_OPTIONCHANGED, 0, OPT_ARCSORT);
    SyncColumnHeader(app);
    RefreshSelection(app);
}

void ShowSortDialog(ViewerApp* app) {
    uint32_t current = OptionValue(&app->view, OPT_ARCSORT);
    INT_PTR chosen = DialogBoxParamA(app->view.engine, "KXA_ARCSORTDLG", app->view.frame, SortDialogProc,
                                     (LPARAM)current);
    if (chosen == -1) {
        Report(app, "The engine's sort dialog could not be shown.", MB_ICONEXCLAMATION);
        return;
    }
    if (chosen > 0) SetSortOrder(app, (uint32_t)chosen);
}

void OpenCaretEntry(ViewerApp* app) {
    if (SendMessageA(EngineListBox(app), LB_GETCOUNT, 0, 0) <= 0) return;
    SendEngine(&app->view, DEM_OPENENTRY);
}

namespace {

// How well an entry answers a name asked for (0: not at all): its directory
// and name (6), or its name alone in any directory (2), each less by one when
// only letter case differs. The entry is taken as its record holds it, so a
// name holding any byte (a tab, CR or LF) is found: by its own bytes, or as
// the scripted list writes it, its control characters escaped.
int MatchEntry(const ShownEntry& e, const std::string& asked, bool utf8) {
    const std::string dir = PlainDirectory(e.path);
    const std::string listedName = EscapeControls(e.name, utf8), listedDir = EscapeControls(dir, utf8, false);
    const std::string forms[][2] = {{e.name, dir}, {listedName, listedDir}};
    int best = 0;
    for (const auto& form : forms) {
        const std::string full = form[1].empty() ? form[0] : form[1] + "\\" + form[0];
        const int scores[][2] = {{asked == full, 6}, {SameText(asked, full), 5}, {asked == form[0], 2},
                                 {SameText(asked, form[0]), 1}};
        for (const auto& score : scores)
            if (score[0] && score[1] > best) best = score[1];
    }
    return best;
}

}  // namespace

bool SelectEntryNamed(ViewerApp* app, const std::string& name, std::string* error) {
    const std::string asked = PlainDirectory(name);
    const bool utf8 = GetACP() == CP_UTF8;
    HWND list = EngineListBox(app);
    int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    int best = -1, bestScore = 0;
    for (int i = 0; i < count && bestScore < 6; i++) {
        ShownEntry e;
        if (!ReadShownEntry(app, (int16_t)SendMessageA(list, LB_GETITEMDATA, i, 0), &e)) {
            *error = "the entry at line " + std::to_string(i + 1) + " has no record";
            return false;
        }
        int score = MatchEntry(e, asked, utf8);
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    if (best < 0) {
        *error = "no entry is called " + name;
        return false;
    }
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    SendMessageA(list, LB_SETSEL, TRUE, best);
    SendMessageA(list, LB_SETCARETINDEX, best, FALSE);
    RefreshSelection(app);
    return true;
}

bool OpenEntryNamed(ViewerApp* app, const std::string& name, std::string* error) {
    if (!SelectEntryNamed(app, name, error)) return false;
    int before = app->viewFileNotes;
    SendEngine(&app->view, DEM_OPENENTRY);
    if (app->viewFileNotes == before) {
        *error = "the engine did not hand over an extracted file";
        return false;
    }
    return true;
}

namespace {

struct PrinterSink : PageSink {
    HDC dc;
    bool BeginPage(int) override { return StartPage(dc) > 0; }
    bool EndPage(int) override { return ::EndPage(dc) > 0; }
};

}  // namespace

namespace {

bool HasPrinter() {
    DWORD needed = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    return needed > 0;
}

void SayNoPrinter(ViewerApp* app, bool offerPreview) {
    const char* text = "No printer is installed, so the list cannot be printed.";
    if (!offerPreview || app->scripted) {
        Report(app, text, MB_ICONEXCLAMATION);
        return;
    }
    std::string question = std::string(text) + "\n\nShow the pages in the print preview instead?";
    if (MessageBoxA(app->view.frame, question.c_str(), "Archive Viewer", MB_YESNO | MB_ICONQUESTION) == IDYES)
        ShowPrintPreview(app);
}

}  // namespace

void PrintList(ViewerApp* app, bool offerPreview) {
    // The system's print dialog would only say that there is no printer.
    if (!HasPrinter()) {
        SayNoPrinter(app, offerPreview);
        return;
    }
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = app->view.frame;
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | (app->selectedCount > 0 ? 0 : PD_NOSELECTION);
    if (!PrintDlgA(&pd)) {
        DWORD error = CommDlgExtendedError();
        if (error == PDERR_NODEFAULTPRN || error == PDERR_NODEVICES) {
            SayNoPrinter(app, offerPreview);
        } else if (error != 0) {
            Report(app, "The printer could not be set up.", MB_ICONEXCLAMATION);
        }
        return;
    }
    HDC dc = pd.hDC;
    bool selection = (pd.Flags & PD_SELECTION) != 0;
    int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    RECT printable = {dpiX / 2, dpiY / 2, GetDeviceCaps(dc, HORZRES) - dpiX / 2, GetDeviceCaps(dc, VERTRES) - dpiY / 2};
    DOCINFOA doc = {};
    doc.cbSize = sizeof doc;
    std::string title = app->view.archivePath.empty() ? "Demo archive" : app->view.archivePath;
    doc.lpszDocName = title.c_str();
    if (StartDocA(dc, &doc) > 0) {
        PrinterSink sink;
        sink.dc = dc;
        int counted = 0;
        std::string error;
        int pages = PrintPages(app, dc, printable, selection, &sink, &counted, &error);
        if (pages > 0) EndDoc(dc);
        else AbortDoc(dc);
        if (pages < 0 || counted < 0) Report(app, "The list could not be printed: " + error + ".", MB_ICONEXCLAMATION);
        else if (pages == 0) Report(app, "There is nothing to print.");
        else if (pages < counted)
            Report(app, "The printer stopped after page " + std::to_string(pages) + " of " + std::to_string(counted) + ".",
                   MB_ICONEXCLAMATION);
    } else {
        Report(app, "The printer could not start the job.", MB_ICONEXCLAMATION);
    }
    DeleteDC(dc);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
}

void ShowContextMenu(ViewerApp* app, int x, int y) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    UINT selection = app->selectedCount > 0 ? MF_ENABLED : MF_GRAYED;
    int count = (int)SendMessageA(EngineListBox(app), LB_GETCOUNT, 0, 0);
    UINT line = count > 0 ? MF_ENABLED : MF_GRAYED;
    AppendMenuA(menu, MF_STRING | line, IDM_OPEN_ENTRY, "&Open");
    AppendMenuA(menu, MF_STRING | selection, IDM_SAVE_SELECTION,
                EngineString(app, 1, "Save Selection...").c_str());
    AppendMenuA(menu, MF_STRING | selection, IDM_COPY, "&Copy");
    AppendMenuA(menu, MF_STRING | line, IDM_SELECT_ALL, "Select &All");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | line, IDM_PROPERTIES, "P&roperties");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | line, IDM_SAVE_ALL, EngineString(app, 2, "Save All...").c_str());
    SetMenuDefaultItem(menu, IDM_OPEN_ENTRY, FALSE);
    TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, 0, app->view.frame, nullptr);
    DestroyMenu(menu);
}
