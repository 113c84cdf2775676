// The progress dialog: its template and the sort dialog's in the engine's
// resources, the percentage bar, Cancel, the message filter of the progress
// callback, and the dialog's life around a command.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "extract/progress_dialog.h"
#include "extract/progress_pace.h"
#include "tests/wine/extract_bed.h"
#include "tests/wine/host_bed.h"
#include "tests/wine/iat_patch.h"

namespace {

// --- Reading a dialog template as the resource holds it.

struct TemplateItem {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    WORD classAtom;
    std::string text;
};

struct DialogTemplate {
    DWORD style;
    short x, y, cx, cy;
    std::string caption;
    WORD pointSize;
    std::string face;
    std::vector<TemplateItem> items;
};

std::string ReadText(const WORD*& p) {
    std::string out;
    for (; *p; p++) out += (char)*p;
    p++;
    return out;
}

bool LoadTemplate(const char* name, DialogTemplate* t) {
    HRSRC found = FindResourceA(EngineModule(), name, (LPCSTR)RT_DIALOG);
    if (!found) return false;
    const BYTE* base = (const BYTE*)LockResource(LoadResource(EngineModule(), found));
    if (!base) return false;
    const DLGTEMPLATE* head = (const DLGTEMPLATE*)base;
    t->style = head->style;
    t->x = head->x;
    t->y = head->y;
    t->cx = head->cx;
    t->cy = head->cy;
    const WORD* p = (const WORD*)(head + 1);
    if (*p++ != 0) return false;  // no menu
    if (*p++ != 0) return false;  // the standard dialog class
    t->caption = ReadText(p);
    t->pointSize = 0;
    if (t->style & DS_SETFONT) {
        t->pointSize = *p++;
        t->face = ReadText(p);
    }
    for (int i = 0; i < head->cdit; i++) {
        p = (const WORD*)(((uintptr_t)p + 3) & ~(uintptr_t)3);
        const DLGITEMTEMPLATE* item = (const DLGITEMTEMPLATE*)p;
        TemplateItem out;
        out.style = item->style;
        out.x = item->x;
        out.y = item->y;
        out.cx = item->cx;
        out.cy = item->cy;
        out.id = item->id;
        p = (const WORD*)(item + 1);
        if (*p != 0xFFFF) return false;  // a predefined class by atom
        out.classAtom = p[1];
        p += 2;
        out.text = ReadText(p);
        p += 1 + *p / 2;  // creation data
        t->items.push_back(out);
    }
    return true;
}

const WORD BUTTON = 0x80, STATIC = 0x82;
const DWORD CHILD_VISIBLE = WS_CHILD | WS_VISIBLE;

void ExpectItems(const DialogTemplate& t, const std::vector<TemplateItem>& want) {
    ASSERT_EQ(want.size(), t.items.size());
    for (size_t i = 0; i < want.size(); i++) {
        const TemplateItem& a = t.items[i];
        const TemplateItem& b = want[i];
        SCOPED_TRACE(testing::Message() << "item " << i << " id " << b.id);
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.classAtom, a.classAtom);
        EXPECT_EQ(b.text, a.text);
        EXPECT_EQ(b.style | CHILD_VISIBLE, a.style);
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.y, a.y);
        EXPECT_EQ(b.cx, a.cx);
        EXPECT_EQ(b.cy, a.cy);
    }
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

std::string WindowText(HWND hwnd) {
    char text[256] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// --- The engine's dialog procedure and progress callback, taken from a real
// command: opening an entry creates the progress dialog and leaves the
// callback's address in the record.

struct DialogCreation {
    HINSTANCE instance;
    std::string templateName;
    HWND owner;
    DLGPROC proc;
    LPARAM param;
    HWND created;
};

std::vector<DialogCreation> g_creations;
bool g_refuseDialog;
HWND(WINAPI* g_createDialog)(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM);

HWND WINAPI RecordCreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    DialogCreation c = {instance, IS_INTRESOURCE(name) ? std::string("#") : std::string(name), owner, proc, param,
                        nullptr};
    if (!g_refuseDialog) c.created = g_createDialog(instance, name, owner, proc, param);
    g_creations.push_back(c);
    return c.created;
}

// What the command looks like from inside, sampled when its extraction shows
// its message (the entry is marked as not extractable).
struct Inside {
    bool sampled;
    HWND dialog;
    bool dialogVisible;
    uint16_t busy;
    ProgressProcFn progress;
};
Inside g_inside;
ArchiveDisplay* g_commandRecord;
bool g_cancelInside;

int WINAPI SampleAtMessageBox(HWND, LPCSTR, LPCSTR, UINT) {
    ArchiveDisplay* rec = g_commandRecord;
    g_inside = {true, rec->progressDlg, rec->progressDlg && IsWindowVisible(rec->progressDlg) != 0, rec->busy,
                rec->progressProc};
    if (g_cancelInside) SendMessageA(rec->host.displayWindow, DEM_CANCEL, 0, 0);
    return IDOK;
}

TestEntry LockedEntry() {
    TestEntry e;
    e.name = "locked.txt";
    e.flags = "T";
    return e;
}

// Runs DEM_OPENENTRY on a not extractable entry with the dialog creation and
// the message box watched.
void RunOpenCommand(HostBed& bed, bool refuseDialog, bool cancelInside) {
    ImportPatch dialog(EngineModule(), "user32.dll", "CreateDialogParamA", (void*)RecordCreateDialog);
    ImportPatch box(EngineModule(), "user32.dll", "MessageBoxA", (void*)SampleAtMessageBox);
    ASSERT_TRUE(dialog.ok() && box.ok());
    g_createDialog = (decltype(g_createDialog))dialog.original();
    g_creations.clear();
    g_refuseDialog = refuseDialog;
    g_inside = {};
    g_commandRecord = bed.rec();
    g_cancelInside = cancelInside;
    bed.Send(DEM_OPENENTRY);
}

struct EngineProgressParts {
    DLGPROC dialogProc = nullptr;
    ProgressProcFn progress = nullptr;
};

const EngineProgressParts& EngineParts() {
    static EngineProgressParts parts = [] {
        EngineProgressParts p;
        HostBed bed;
        bed.AddChunk({LockedEntry()}, 0);
        bed.Open();
        RunOpenCommand(bed, false, false);
        if (!g_creations.empty()) p.dialogProc = g_creations[0].proc;
        p.progress = bed.rec()->progressProc;
        return p;
    }();
    return parts;
}

// A progress dialog made by the test with the engine's procedure and template,
// for the display window of `bed`, as the engine makes it.
HWND MakeEngineDialog(HostBed& bed) {
    if (!EngineParts().dialogProc) return nullptr;
    return CreateDialogParamA(EngineModule(), "KXARCHID_PRCENT_DLG", bed.display(), EngineParts().dialogProc,
                              (LPARAM)bed.display());
}

// --- Text output on the bar.

struct BarTextCall {
    HWND window;
    int x, y;
    UINT options;
    RECT rect;
    std::string text;
    COLORREF background, foreground;
    SIZE extent;
};
std::vector<BarTextCall> g_textOuts;

BOOL WINAPI RecordExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                             const INT* dx) {
    BarTextCall t = {WindowFromDC(dc), x, y, options, rect ? *rect : RECT{}, std::string(text, length),
                 GetBkColor(dc), GetTextColor(dc), {}};
    GetTextExtentPoint32A(dc, text, (int)length, &t.extent);
    g_textOuts.push_back(t);
    return ExtTextOutA(dc, x, y, options, rect, text, length, dx);
}

bool SameRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
    return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
}

const COLORREF RED = RGB(255, 0, 0), WHITE = RGB(255, 255, 255);

// --- Windows that show what reached them.

struct Seen {
    int paints = 0;
    int keys = 0;
};
Seen g_seen;

LRESULT CALLBACK WitnessProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) g_seen.paints++;
    if (msg == WM_KEYDOWN || msg == WM_CHAR) g_seen.keys++;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeWitness() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = WitnessProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ProgressWitness";
        RegisterClassA(&wc);
        registered = true;
    }
    return CreateWindowExA(0, "ProgressWitness", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

std::vector<UINT> g_displayMessages;
WNDPROC g_displayProc;

LRESULT CALLBACK WatchDisplay(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == DEM_CANCEL) g_displayMessages.push_back((UINT)wParam);
    return CallWindowProcA(g_displayProc, hwnd, msg, wParam, lParam);
}

}  // namespace

TEST(ProgressResources, ProgressDialogTemplate) {
    DialogTemplate t;
    ASSERT_TRUE(LoadTemplate("KXARCHID_PRCENT_DLG", &t));
    EXPECT_EQ((DWORD)(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT), t.style);
    EXPECT_EQ(68, t.x);
    EXPECT_EQ(46, t.y);
    EXPECT_EQ(196, t.cx);
    EXPECT_EQ(118, t.cy);
    EXPECT_EQ("", t.caption);
    EXPECT_EQ(8, t.pointSize);
    EXPECT_EQ("Helv", t.face);
    ExpectItems(t, {
                       {WS_TABSTOP | BS_PUSHBUTTON, 70, 96, 52, 14, IDCANCEL, BUTTON, "Cancel"},
                       {SS_BLACKFRAME, 16, 39, 166, 16, 105, STATIC, ""},
                       {WS_GROUP | SS_CENTER, 6, 14, 186, 14, 106, STATIC, ""},
                       {WS_GROUP | SS_CENTER, 6, 60, 186, 10, 107, STATIC, ""},
                       {SS_BLACKFRAME, 16, 72, 166, 16, 108, STATIC, ""},
                   });
}

TEST(ProgressResources, SortDialogTemplate) {
    DialogTemplate t;
    ASSERT_TRUE(LoadTemplate("KXA_ARCSORTDLG", &t));
    EXPECT_EQ(0x90C000C0u, t.style);
    EXPECT_EQ(90, t.x);
    EXPECT_EQ(88, t.y);
    EXPECT_EQ(180, t.cx);
    EXPECT_EQ(80, t.cy);
    EXPECT_EQ("Display options - Archive", t.caption);
    EXPECT_EQ(8, t.pointSize);
    EXPECT_EQ("Helv", t.face);
    const DWORD radio = BS_AUTORADIOBUTTON | WS_TABSTOP, push = BS_PUSHBUTTON | WS_TABSTOP;
    ExpectItems(t, {
                       {radio | WS_GROUP, 14, 16, 95, 10, 201, BUTTON, "Internal Archive Ordering"},
                       {radio, 14, 26, 63, 10, 102, BUTTON, "File Name"},
                       {radio, 14, 36, 72, 10, 103, BUTTON, "File Date and Time"},
                       {radio, 14, 46, 50, 10, 100, BUTTON, "File Size"},
                       {BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 14, 60, 95, 10, 204, BUTTON, "Descending"},
                       {push | WS_GROUP, 136, 4, 40, 14, IDOK, BUTTON, "OK"},
                       {push, 136, 20, 40, 14, IDCANCEL, BUTTON, "Cancel"},
                       {BS_GROUPBOX, 8, 4, 120, 70, 202, BUTTON, "Sort Order"},
                       {push, 136, 36, 40, 14, 203, BUTTON, "Help"},
                   });

    // The host shows it from the engine's module: it loads, and its buttons work
    // as one radio group.
    HWND dialog = CreateDialogParamA(EngineModule(), "KXA_ARCSORTDLG", nullptr, PlainDialogProc, 0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ("Display options - Archive", WindowText(dialog));
    CheckRadioButton(dialog, 201, 100, 102);
    SendMessageA(GetDlgItem(dialog, 100), BM_CLICK, 0, 0);
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, 100));
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, 102));
    // The descending box is a group of its own: checking it keeps the order.
    SendMessageA(GetDlgItem(dialog, 204), BM_CLICK, 0, 0);
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, 204));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, 100));
    DestroyWindow(dialog);
}

TEST(ProgressResources, StringTable) {
    struct {
        UINT id;
        const char* text;
    } table[] = {{1, "Save Selection..."}, {2, "Save All..."}, {3, "Help"}, {4, "Sort..."}, {36, "Decompressing"}};
    for (const auto& row : table) {
        char text[64] = "";
        EXPECT_LT(0, LoadStringA(EngineModule(), row.id, text, sizeof text)) << row.id;
        EXPECT_STREQ(row.text, text) << row.id;
    }
}

// Creating the dialog from the engine's module with the engine's procedure: it
// is centred, says what it does, and shows its three controls.
TEST(ProgressDialog, CreatedCentredWithCaption) {
    HostBed bed;
    bed.Open();
    HWND dialog = MakeEngineDialog(bed);
    ASSERT_TRUE(dialog);
    EXPECT_EQ("Decompressing", WindowText(dialog));
    // A popup's owner is the top-level window of the display window.
    EXPECT_EQ(bed.parent(), GetWindow(dialog, GW_OWNER));
    RECT r;
    GetWindowRect(dialog, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(0, r.left % 8);
    EXPECT_LE(abs(r.left - (sw - w) / 2), 4);
    EXPECT_EQ((sh - h) / 2, r.top);
    EXPECT_EQ("Cancel", WindowText(GetDlgItem(dialog, IDCANCEL)));
    EXPECT_TRUE(GetDlgItem(dialog, 105));
    EXPECT_EQ("", WindowText(GetDlgItem(dialog, 106)));
    DestroyWindow(dialog);
}

TEST(ProgressDialog, BarSplitsAtThePercentage) {
    HostBed bed;
    bed.Open();
    HWND dialog = MakeEngineDialog(bed);
    ASSERT_TRUE(dialog);
    HWND frame = GetDlgItem(dialog, 105);
    RECT client;
    GetClientRect(frame, &client);
    const RECT inner = {1, 1, client.right - 1, client.bottom - 1};
    const LONG span = inner.right - inner.left + 1;

    ImportPatch text(EngineModule(), "gdi32.dll", "ExtTextOutA", (void*)RecordExtTextOut);
    ASSERT_TRUE(text.ok());
    struct {
        WPARAM wParam;
        const char* text;
        bool filled, rest;
    } table[] = {
        {0, "0%", false, true},
        {42, "42%", true, true},
        {100, "100%", true, false},
        {150, "150%", true, false},
        {0x10000 + 7, "7%", true, true},  // only the low 16 bits count
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        g_textOuts.clear();
        EXPECT_EQ(TRUE, SendMessageA(dialog, PDM_SETPERCENT, row.wParam, 0));
        ASSERT_EQ((size_t)(row.filled + row.rest), g_textOuts.size());
        const LONG p = (LONG)(row.wParam & 0xFFFF);
        const LONG split = row.filled ? span * p / 100 : inner.left;
        for (size_t i = 0; i < g_textOuts.size(); i++) {
            const BarTextCall& t = g_textOuts[i];
            bool isFilled = row.filled && i == 0;
            EXPECT_EQ(frame, t.window);
            EXPECT_EQ(row.text, t.text);
            EXPECT_EQ(client.right / 2 - t.extent.cx / 2, t.x);
            EXPECT_EQ(client.bottom / 2 - t.extent.cy / 2, t.y);
            EXPECT_EQ((UINT)(ETO_OPAQUE | ETO_CLIPPED), t.options);
            EXPECT_EQ(isFilled ? RED : WHITE, t.background);
            EXPECT_EQ(isFilled ? WHITE : RED, t.foreground);
            if (isFilled) {
                EXPECT_TRUE(SameRect(t.rect, inner.left, inner.top, split, inner.bottom));
            } else {
                EXPECT_TRUE(SameRect(t.rect, split, inner.top, inner.right, inner.bottom));
            }
            // At 100 % the filled part covers the inner area exactly.
            if (p == 100) {
                EXPECT_EQ(inner.right, t.rect.right);
            }
        }
    }
    DestroyWindow(dialog);
}

// Cancel tells the display window each time it is pressed and leaves the dialog
// up; the flag simply stays 1.
TEST(ProgressDialog, CancelTwiceKeepsTheFlag) {
    HostBed bed;
    bed.Open();
    HWND dialog = MakeEngineDialog(bed);
    ASSERT_TRUE(dialog);
    g_displayMessages.clear();
    g_displayProc = (WNDPROC)SetWindowLongPtrA(bed.display(), GWLP_WNDPROC, (LONG_PTR)WatchDisplay);

    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(g_displayMessages.empty());
    EXPECT_EQ(0, bed.rec()->cancelRequested);

    for (int press = 1; press <= 2; press++) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
        EXPECT_EQ((size_t)press, g_displayMessages.size());
        EXPECT_EQ(1, bed.rec()->cancelRequested);
        EXPECT_TRUE(IsWindow(dialog));
    }
    for (UINT wParam : g_displayMessages) EXPECT_EQ((UINT)(uintptr_t)dialog, wParam);

    SetWindowLongPtrA(bed.display(), GWLP_WNDPROC, (LONG_PTR)g_displayProc);
    DestroyWindow(dialog);
}

// While the filter works, the callback serves the dialog and painting, throws
// input for other windows away and leaves every other message queued: the key
// for another window is gone afterwards, the quit message is still there, a
// pending paint was done, a click on Cancel got through and makes the callback
// answer "stop".
TEST(ProgressDialog, CallbackFiltersTheQueue) {
    ASSERT_TRUE(EngineParts().progress);
    HostBed bed;
    bed.Open();
    HWND dialog = MakeEngineDialog(bed);
    ASSERT_TRUE(dialog);
    HWND witness = MakeWitness();
    bed.Pump();
    bed.rec()->progressDlg = dialog;
    bed.rec()->cancelRequested = 0;

    ImportPatch text(EngineModule(), "gdi32.dll", "ExtTextOutA", (void*)RecordExtTextOut);
    g_textOuts.clear();
    g_seen = Seen();

    // Nothing waiting: the callback only moves the bar and says "go on".
    EXPECT_EQ(0u, EngineParts().progress(bed.rec(), 0x10000 + 42));
    ASSERT_FALSE(g_textOuts.empty());
    EXPECT_EQ("42%", g_textOuts.back().text);

    InvalidateRect(witness, nullptr, TRUE);
    PostMessageA(witness, WM_KEYDOWN, 'X', 1);
    PostMessageA(bed.listBox(), WM_KEYDOWN, VK_RETURN, 1);
    PostQuitMessage(3);
    PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(1u, EngineParts().progress(bed.rec(), 50));
    EXPECT_EQ(1, bed.rec()->cancelRequested);
    EXPECT_EQ(0, g_seen.keys);
    EXPECT_LE(1, g_seen.paints);
    EXPECT_FALSE(GetUpdateRect(witness, nullptr, FALSE));

    // The key is not kept for later; the quit is, with its exit code.
    MSG m;
    int quitCode = -1;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) quitCode = (int)m.wParam;
        else DispatchMessageA(&m);
    }
    EXPECT_EQ(3, quitCode);
    EXPECT_EQ(0, g_seen.keys);

    bed.rec()->progressDlg = nullptr;
    DestroyWindow(witness);
    DestroyWindow(dialog);
}

// Two views' dialogs at once: each Cancel reaches the view that owns the
// dialog, not the view whose dialog was made last, and still does after the
// other view has closed.
TEST(ProgressDialog, EachDialogsCancelReachesItsOwnView) {
    HostBed a, b;
    a.Open();
    b.Open();
    HWND dialogA = MakeEngineDialog(a);
    HWND dialogB = MakeEngineDialog(b);
    ASSERT_TRUE(dialogA && dialogB);
    struct {
        HWND dialog;
        uint16_t cancelA, cancelB;
    } table[] = {{dialogA, 1, 0}, {dialogB, 0, 1}};
    for (const auto& row : table) {
        a.rec()->cancelRequested = b.rec()->cancelRequested = 0;
        SendMessageA(row.dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(row.cancelA, a.rec()->cancelRequested);
        EXPECT_EQ(row.cancelB, b.rec()->cancelRequested);
    }
    DestroyWindow(dialogB);
    b.Close();
    a.rec()->cancelRequested = 0;
    SendMessageA(dialogA, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(1, a.rec()->cancelRequested);
    DestroyWindow(dialogA);
}

// A command creates the dialog from the engine's module, owned by the display
// window, shows it while it works and hides it at the end; without a dialog the
// command still runs. Either way it ends with busy and the Cancel flag clear.
// The hidden dialog is destroyed when the next command starts, or when the
// view closes.
TEST(ProgressDialog, LivesForOneCommand) {
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "creation fails" : "dialog created");
        HostBed bed;
        bed.AddChunk({LockedEntry()}, 0);
        bed.Open();
        RunOpenCommand(bed, refuse, true);

        ASSERT_EQ(1u, g_creations.size());
        const DialogCreation& c = g_creations[0];
        EXPECT_EQ((HINSTANCE)EngineModule(), c.instance);
        EXPECT_EQ("KXARCHID_PRCENT_DLG", c.templateName);
        EXPECT_EQ(bed.display(), c.owner);
        EXPECT_EQ((LPARAM)bed.display(), c.param);

        ASSERT_TRUE(g_inside.sampled);
        EXPECT_EQ(c.created, g_inside.dialog);
        EXPECT_EQ(!refuse, g_inside.dialogVisible);
        EXPECT_EQ(1, g_inside.busy);
        EXPECT_TRUE(g_inside.progress);

        EXPECT_FALSE(c.created && IsWindowVisible(c.created));
        EXPECT_EQ(nullptr, bed.rec()->progressDlg);
        EXPECT_EQ(0, bed.rec()->busy);
        EXPECT_EQ(0, bed.rec()->cancelRequested);
        if (refuse) continue;

        HWND first = c.created;
        EXPECT_TRUE(IsWindow(first));
        RunOpenCommand(bed, false, true);
        ASSERT_EQ(1u, g_creations.size());
        EXPECT_FALSE(IsWindow(first));
        EXPECT_TRUE(IsWindow(g_creations[0].created));
        bed.Close();
        EXPECT_FALSE(IsWindow(g_creations[0].created));
    }
}

// The whole way through a real extraction: the name line shows the entry being
// extracted, the bar restarts at 0 %, and a click on Cancel made while the
// filter works stops it; the Enter key posted meanwhile starts nothing and is
// gone, the quit message posted meanwhile waits for the host's loop.
TEST(ProgressDialog, CancelClickedDuringAnExtraction) {
    HostBed bed;
    TestEntry e;
    e.name = "report.txt";
    bed.AddChunk({e}, 0);
    bed.Open();
    bed.Pump();
    TestExtractor extractor(bed);
    extractor.steps = 4;
    MessageBoxes boxes;
    ImportPatch text(EngineModule(), "gdi32.dll", "ExtTextOutA", (void*)RecordExtTextOut);
    ASSERT_TRUE(boxes.ok() && text.ok());
    g_textOuts.clear();

    std::string shownName, recordName;
    extractor.onStep = [&](int16_t, int step) {
        if (step != 1) return;
        HWND dialog = bed.rec()->progressDlg;
        char name[260] = "";
        GetDlgItemTextA(dialog, 106, name, sizeof name);
        shownName = name;
        recordName = bed.rec()->extractName;
        PostMessageA(bed.listBox(), WM_KEYDOWN, VK_RETURN, 1);
        PostQuitMessage(0);
        PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    };
    bed.Send(DEM_OPENENTRY);

    EXPECT_FALSE(recordName.empty());
    EXPECT_EQ(recordName, shownName);
    EXPECT_EQ((std::vector<uint32_t>{1}), extractor.answers);
    EXPECT_EQ(1u, extractor.extracted.size());
    EXPECT_TRUE(bed.NotesOf(DEN_VIEWFILE).empty());
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_FALSE(g_textOuts.empty());
    EXPECT_EQ("0%", g_textOuts.front().text);
    EXPECT_EQ("25%", g_textOuts.back().text);

    MSG m;
    bool quitKept = false;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) quitKept = true;
        else DispatchMessageA(&m);
    }
    EXPECT_TRUE(quitKept);
    EXPECT_EQ(1u, extractor.extracted.size());
}

// Entries that follow each other faster than the dialog is brought up to date:
// what the dialog shows catches up as soon as its messages are handled, with
// the name of the entry being written and the bar restarted for it.
TEST(ProgressDialog, QuickEntriesEndShowingTheLatest) {
    ScratchDir scratch;
    std::string target = scratch.path() + "out\\";
    CreateDirectoryA(target.c_str(), nullptr);
    HostBed bed;
    std::vector<TestEntry> entries(30);
    for (size_t i = 0; i < entries.size(); i++) entries[i].name = "e" + std::to_string(i) + ".txt";
    bed.AddChunk(entries, 0);
    bed.Open();
    TestExtractor extractor(bed);
    extractor.steps = 1;
    MessageBoxes boxes;
    SaveDialog dialog(target + "x");
    ImportPatch text(EngineModule(), "gdi32.dll", "ExtTextOutA", (void*)RecordExtTextOut);
    ASSERT_TRUE(boxes.ok() && dialog.ok() && text.ok());

    std::string shownName, shownCount, lastBar, lastWhole;
    extractor.onStep = [&](int16_t entry, int) {
        if (entry != 29) return;
        HWND progress = bed.rec()->progressDlg;
        Sleep(3 * PROGRESS_REFRESH_MS);
        MSG m;
        while (PeekMessageA(&m, progress, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        char name[260] = "";
        GetDlgItemTextA(progress, 106, name, sizeof name);
        shownName = name;
        GetDlgItemTextA(progress, 107, name, sizeof name);
        shownCount = name;
        // The entry's bar is drawn, then the whole command's.
        if (!g_textOuts.empty()) lastWhole = g_textOuts.back().text;
        for (size_t i = g_textOuts.size(); i-- > 0;)
            if (g_textOuts[i].text != lastWhole) {
                lastBar = g_textOuts[i].text;
                break;
            }
    };
    g_textOuts.clear();
    RequestSave(bed, 2);
    EXPECT_EQ(30u, extractor.extracted.size());
    EXPECT_EQ("e29.txt", shownName);
    EXPECT_EQ("30 of 30", shownCount);
    EXPECT_EQ("0%", lastBar);
    EXPECT_EQ("96%", lastWhole);  // 29 of the 30 entries done
    EXPECT_TRUE(boxes.shown.empty());
}
