// Opening a view on a document section and closing it again.
#include <windows.h>
#include <string.h>

#include "base/command_guard.h"
#include "base/display_record.h"
#include "base/engine_module.h"
#include "engine/lifecycle.h"
#include "extract/progress_dialog.h"
#include "model/entry_access.h"
#include "model/listing.h"
#include "view/column_measure.h"
#include "view/layout.h"
#include "view/scrolling.h"
#include "view/top_line.h"
#include "view/type_ahead_state.h"
#include "vovav/host_libs.h"
#include "vovav/protocol.h"

enum : uint32_t {
    // A sorted, owner-drawn list of fixed-height lines with extended selection,
    // whose keys come to the engine (WM_VKEYTOITEM).
    LIST_BOX_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | LBS_NOTIFY | LBS_SORT | LBS_OWNERDRAWFIXED |
                     LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT | LBS_EXTENDEDSEL,
    ITEM_METRICS_SIZE = 2048,
    SELECTION_START_SIZE = 1280,
    MIN_LINE_WIDTH = 600,
};
static_assert(LIST_BOX_STYLE == 0x54000D13, "the list box style");

// The face name of the list fonts: the old system face on version 3.0 only.
static const char* ListFontFace() {
    return (GetVersion() & 0xFFFF) == 3 ? "Helv" : "MS Sans Serif";
}

// The default character set: text drawn through the ANSI calls is then read in
// the process's code page, whichever it is; the ANSI set would read it as 1252.
static HFONT MakeListFont(int16_t height, int weight) {
    return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, ListFontFace());
}

static void FreeBlock(HGLOBAL* handle) {
    if (*handle) GlobalFree(*handle);
    *handle = nullptr;
}

static void FreeWorkBlocks(ArchiveDisplay* rec) {
    FreeBlock(&rec->fieldBuffer);
    FreeBlock(&rec->selectionBuf);
    FreeBlock(&rec->itemMetrics);
    FreeBlock(&rec->extractRequest);
}

int32_t CreateListWindow(HWND displayWindow, ArchiveDisplay* rec) {
    HDC dc = GetDC(displayWindow);
    int16_t height = (int16_t)-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
    rec->normalFont = MakeListFont(height, FW_NORMAL);
    rec->boldFont = MakeListFont(height, FW_BOLD);
    HGDIOBJ old = SelectObject(dc, rec->normalFont);
    TEXTMETRICA tm;
    memset(&tm, 0, sizeof tm);
    GetTextMetricsA(dc, &tm);
    rec->textHeight = (uint16_t)tm.tmHeight;
    rec->maxCharWidth = (uint16_t)tm.tmMaxCharWidth;
    rec->aveCharWidth = (uint16_t)tm.tmAveCharWidth;
    MeasureColumns(rec, dc);
    SelectObject(dc, old);
    ReleaseDC(displayWindow, dc);

    const UINT flags = GMEM_MOVEABLE | GMEM_ZEROINIT;
    rec->fieldBuffer = GlobalAlloc(flags, FIELD_BUFFER_SIZE);
    rec->selectionBuf = rec->fieldBuffer ? GlobalAlloc(flags, SELECTION_START_SIZE) : nullptr;
    rec->selectionCap = SELECTION_START_SIZE;
    rec->itemMetrics = rec->selectionBuf ? GlobalAlloc(flags, ITEM_METRICS_SIZE) : nullptr;
    rec->extractRequest = rec->itemMetrics ? GlobalAlloc(flags, EXTRACT_REQUEST_SIZE) : nullptr;
    if (!rec->extractRequest) {
        FreeWorkBlocks(rec);
        return 0;
    }

    rec->entryCount = 0;
    rec->listBox = CreateWindowExA(0, "LISTBOX", "", LIST_BOX_STYLE, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                   displayWindow, (HMENU)(UINT_PTR)LIST_BOX_ID, g_engineInstance, nullptr);
    if (!rec->listBox) return 0;
    WatchListBox(rec);
    return 1;
}

void OpenDisplay(ArchiveDisplay* rec) {
    rec->fieldBuffer = rec->selectionBuf = rec->itemMetrics = nullptr;
    // Fields the close looks at, set before anything can fail.
    rec->extractRequest = nullptr;
    rec->listBox = nullptr;
    rec->normalFont = rec->boldFont = nullptr;
    rec->progressDlg = nullptr;
    rec->cancelRequested = 0;
    rec->entryCount = 0;
    rec->lastChunk = -1;
    rec->chunkCount = 0;
    rec->flags = 0;
    rec->topIndex = 0;
    rec->horzOffset = rec->widestLine = 0;
    rec->chunkTable = nullptr;
    rec->currentChunk = nullptr;
    ResetRowSearch(&rec->extra.rowSearch);
    ResetTypeAhead(&rec->extra.typeAhead);
    rec->extra.tabbingOut = 0;
    rec->extra.openMark = VIEW_OPEN_MARK;

    rec->host.getOption(&rec->host, OPT_ARCSORT, 0, &rec->sortOrder);
    rec->host.getOption(&rec->host, OPT_INTL, 0, rec->intlSettings);
    rec->busy = 0;

    // A view without its window or work blocks can show nothing: the open ends
    // here, with every handle that the close looks at either valid or 0.
    if (!CreateListWindow(rec->host.displayWindow, rec)) {
        FreeWorkBlocks(rec);
        return;
    }

    uint8_t info[SECTION_INFO_SIZE];
    ReadSectionInfo(rec, info);
    rec->chunkSection = rec->host.sectionNumber;
    rec->chunkFilter = rec->host.filterHandle;
    rec->chunkTable = (HGLOBAL)(uintptr_t)ReadU32(info + SECTION_INFO_TABLE);
    if (ReadU16(info + SECTION_INFO_TYPE) != SECTION_ARCHIVE) return;
    if (ReadU16(info + SECTION_INFO_FLAGS) & SECTION_FLAG_COMPLETE) rec->flags |= FLAG_SECTION_COMPLETE;

    CHGetSecData(rec->host.filterHandle, rec->host.sectionNumber);
    rec->chunkCount = (int16_t)CHTotalChunks(rec->host.sectionNumber, rec->host.filterHandle);

    RECT client;
    GetClientRect(rec->host.displayWindow, &client);
    rec->clientWidth = (uint16_t)client.right;
    rec->clientHeight = (uint16_t)client.bottom;

    uint16_t* metrics = (uint16_t*)GlobalLock(rec->itemMetrics);
    if (!metrics) return;
    metrics[0] = (uint16_t)(rec->textHeight + 4);
    metrics[1] = rec->clientWidth > MIN_LINE_WIDTH ? rec->clientWidth : (uint16_t)MIN_LINE_WIDTH;
    rec->itemHeight = metrics[0];
    GlobalUnlock(rec->itemMetrics);
    // The list box asked for its line height while it was created, before the
    // height was known; it gets it now, so that the lines it shows are the
    // lines the engine pages and scrolls by.
    SendMessageA(rec->listBox, LB_SETITEMHEIGHT, 0, rec->itemHeight);

    rec->horzScrollCopy = rec->host.horzScrollWindow;
    rec->vertScrollCopy = rec->host.vertScrollWindow;
    EnableWindow(rec->host.horzScrollWindow, FALSE);
    EnableWindow(rec->host.vertScrollWindow, FALSE);

    BeginListWork(rec);
    LayoutDisplay(rec, rec->clientWidth, rec->clientHeight);

    SendMessageA(rec->listBox, LB_RESETCONTENT, 0, 0);
    for (int16_t c = 0; c < rec->chunkCount; c++) ListChunk(rec, c);

    SetHorzRange(rec);
    SetVertRange(rec);
    ReportHorzPos(rec);
    TakeListTop(rec);
    ReportVertPos(rec);
    EndListWork(rec);

    rec->waitCursor = LoadCursorA(nullptr, (LPCSTR)IDC_WAIT);
    rec->arrowCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    rec->targetDir[0] = 0;
    uint32_t none = ARCACTION_NONE;
    rec->host.setOption(&rec->host, OPT_ARCACTION, 0, &none);
    NotifyHost(rec, DEN_SELECTION, 0, 0);
}

// Every running command of the view gives back its locks and is marked
// abandoned: when it resumes, it touches nothing of the view.
static void AbandonCommands(ArchiveDisplay* rec) {
    for (CommandGuard* g = RunningCommands(); g; g = g->outer) {
        if (g->rec != rec || g->abandoned) continue;
        g->abandoned = true;
        if (g->lookup) ReleaseEntry(rec, g->lookup);
        g->lookup = nullptr;
        if (g->lockedSelection) GlobalUnlock(g->lockedSelection);
        g->lockedSelection = nullptr;
    }
}

int32_t CloseDisplay(ArchiveDisplay* rec) {
    if (rec->busy) SendMessageA(rec->host.displayWindow, DEM_CANCEL, 0, 0);
    // A command on the stack below this close learns of it here and touches
    // nothing of the view when it resumes.
    AbandonCommands(rec);
    if (rec->progressDlg && IsWindow(rec->progressDlg)) DestroyProgressDialog(rec);
    // Nothing of the engine's stays on after a view closes: the host may unload
    // the engine next.
    DestroyRetiredProgressDialog();
    rec->progressDlg = nullptr;
    rec->busy = 0;
    rec->cancelRequested = 0;

    FreeWorkBlocks(rec);
    if (rec->listBox && IsWindow(rec->listBox)) DestroyWindow(rec->listBox);
    rec->listBox = nullptr;
    if (rec->normalFont) DeleteObject(rec->normalFont);
    if (rec->boldFont) DeleteObject(rec->boldFont);
    rec->normalFont = rec->boldFont = nullptr;
    rec->extra.openMark = 0;
    return 0;
}
