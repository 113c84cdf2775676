// DEProc: the engine's one entry point. It decodes each message, hands it to the
// operation that owns it and widens that operation's answer as the message asks.
#include <windows.h>

#include "base/command_guard.h"
#include "base/display_record.h"
#include "base/engine_module.h"
#include "base/focus.h"
#include "engine/lifecycle.h"
#include "extract/commands.h"
#include "model/listing.h"
#include "model/sort_order.h"
#include "output/printing.h"
#include "output/text_rendering.h"
#include "view/columns.h"
#include "view/item_drawing.h"
#include "view/layout.h"
#include "view/list_keys.h"
#include "view/scrolling.h"
#include "view/top_line.h"
#include "view/type_ahead.h"
#include "vovav/protocol.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) g_engineInstance = instance;
    return TRUE;
}

static LRESULT DefaultProcessing(ArchiveDisplay* rec, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(rec->host.displayWindow, msg, wParam, lParam);
}

// Answers of DEM_GETINFO; constant, and read from no record.
static LRESULT OnGetInfo(WPARAM index) {
    switch (index) {
    case 1: return 0x80;
    case GETINFO_HEADER_SIZE: return HOST_HEADER_SIZE;
    case GETINFO_RECORD_SIZE: return RECORD_SIZE;
    case 4: return STR_CAPTION;
    case 6: return 3;
    case 7: return 0x0C;
    case 8: return STR_CAPTION;
    case 10: return 0x0A;
    case GETINFO_VIEW_FILE_SIZE: return VIEW_FILE_REQUEST_FILLED;
    default: return 0;
    }
}

// The display window passes the focus on to the list, except when the Tab key
// in the list gave it: then it leaves the view for the display window's parent.
// A host that gives its view the focus while the list has it (as it does when
// its window is activated again) keeps the focus in the list.
static LRESULT OnSetFocus(ArchiveDisplay* rec, WPARAM wParam, LPARAM lParam) {
    if (ViewIsOpen(rec)) {
        if ((HWND)wParam == rec->listBox && rec->extra.tabbingOut) SetFocus(GetParent(rec->host.displayWindow));
        else SetFocus(rec->listBox);
    }
    return DefaultProcessing(rec, WM_SETFOCUS, wParam, lParam);
}

static LRESULT OnKillFocus(ArchiveDisplay* rec, WPARAM wParam, LPARAM lParam) {
    if (ViewIsOpen(rec)) SendMessageA(rec->listBox, WM_KILLFOCUS, wParam, lParam);
    return DefaultProcessing(rec, WM_KILLFOCUS, wParam, lParam);
}

static LRESULT OnCommand(ArchiveDisplay* rec, WPARAM wParam, LPARAM lParam) {
    switch (HIWORD(wParam)) {
    case LBN_SELCHANGE: {
        LRESULT selected = SendMessageA(rec->listBox, LB_GETSELCOUNT, 0, 0);
        NotifyHost(rec, DEN_SELECTION, selected != 0 ? 1 : 0, 0);
        return 0;
    }
    case LBN_DBLCLK:
        if (!rec->busy) OpenEntry(rec);
        return 0;
    default:
        return DefaultProcessing(rec, WM_COMMAND, wParam, lParam);
    }
}

// A right-button press on a line that is not selected makes that line the one
// selected line and the caret line (on a selected line the selection stays),
// so that what the host's menu acts on is what the user pointed at.
static void SelectLineUnder(ArchiveDisplay* rec, POINT screen) {
    POINT pt = screen;
    ScreenToClient(rec->listBox, &pt);
    RECT client;
    GetClientRect(rec->listBox, &client);
    if (!PtInRect(&client, pt)) return;
    LRESULT hit = SendMessageA(rec->listBox, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    // The high word is set for a point below the last line.
    if (hit == LB_ERR || HIWORD(hit) != 0) return;
    WPARAM line = LOWORD(hit);
    if (line >= rec->entryCount) return;
    if (SendMessageA(rec->listBox, LB_GETSEL, line, 0) <= 0) {
        SendMessageA(rec->listBox, LB_SETSEL, FALSE, -1);
        SendMessageA(rec->listBox, LB_SETSEL, TRUE, (LPARAM)line);
        SendMessageA(rec->listBox, LB_SETANCHORINDEX, line, 0);
        NotifyHost(rec, DEN_SELECTION, 1, 0);
    }
    SendMessageA(rec->listBox, LB_SETCARETINDEX, line, FALSE);
}

static LRESULT OnParentNotify(ArchiveDisplay* rec, WPARAM wParam) {
    if (wParam != WM_RBUTTONDOWN) return 0;
    POINT screen;
    GetCursorPos(&screen);
    SelectLineUnder(rec, screen);
    POINT pt = screen;
    ScreenToClient(rec->host.displayWindow, &pt);
    NotifyHost(rec, DEN_CONTEXTMENU, 0, (LPARAM)(((uint32_t)(pt.y & 0xFFFF) << 16) | (pt.x & 0xFFFF)));
    return 0;
}

// New chunks are listed as one piece of list work: new lines can move the
// list box's top line, and the one report after them says where it ended up.
static void OnNewData(ArchiveDisplay* rec) {
    BeginListWork(rec);
    AddNewChunks(rec);
    SetVertRange(rec);
    TakeListTop(rec);
    ReportVertPos(rec);
    EndListWork(rec);
}

// Refilling the list in the new order puts the list box's top line back to the
// first line; the reports after the refill say so.
static void OnSortChanged(ArchiveDisplay* rec) {
    SetCursor(rec->waitCursor);
    BeginListWork(rec);
    ResortList(rec);
    TakeListTop(rec);
    ReportVertPos(rec);
    ReportHorzPos(rec);
    EndListWork(rec);
    SetCursor(rec->arrowCursor);
    // The order usually comes from a dialog that has just closed.
    ReturnFocusToView(rec);
}

// The list box's key questions: the view answers them; Enter opens the caret
// entry before the list box does its own action.
static LRESULT OnListKey(ArchiveDisplay* rec, WPARAM wParam, LPARAM lParam) {
    bool openCaretEntry = false;
    int16_t answer = ListKeyToItem(wParam, lParam, rec, &openCaretEntry);
    if (openCaretEntry) OpenEntry(rec);
    return (LRESULT)(int32_t)answer;
}

static void OnOptionChanged(ArchiveDisplay* rec, LPARAM option) {
    if ((uint32_t)option == OPT_ARCACTION) {
        uint32_t value = 0;
        rec->host.getOption(&rec->host, OPT_ARCACTION, 0, &value);
        if (value != ARCACTION_SAVE_SELECTION && value != ARCACTION_SAVE_ALL) return;
        // A close from one of the command's nested message loops may have let
        // the host free the record: then nothing is written back through it.
        CommandGuard guard;
        BeginCommand(rec, &guard);
        if (value == ARCACTION_SAVE_SELECTION) SaveSelection(rec);
        else SaveAll(rec);
        const bool closed = guard.abandoned;
        EndCommand(&guard);
        if (closed) return;
        uint32_t none = ARCACTION_NONE;
        rec->host.setOption(&rec->host, OPT_ARCACTION, 0, &none);
    } else if ((uint32_t)option == OPT_ARCSORT) {
        OnSortChanged(rec);
    }
}

static void SelectAllEntries(ArchiveDisplay* rec) {
    SendMessageA(rec->listBox, LB_SELITEMRANGE, 1, (LPARAM)((uint32_t)rec->entryCount << 16));
}

// The left edges of the list's columns (name, date, time, size, code, path),
// before the horizontal scroll offset, so that a host can title them; answers
// how many of the slots were filled.
static uint32_t GetColumnEdges(const ArchiveDisplay* rec, uint32_t slots, int32_t* edges) {
    static const ListColumn kColumns[] = {COLUMN_NAME, COLUMN_DATE, COLUMN_TIME, COLUMN_SIZE, COLUMN_CODE, COLUMN_PATH};
    if (!edges) return 0;
    uint32_t n = 0;
    for (; n < slots && n < sizeof kColumns / sizeof kColumns[0]; n++)
        edges[n] = rec->extra.columns.left[kColumns[n]];
    return n;
}

// Messages that need the open view's state; before the open and after the close
// they get default processing instead. DEM_PRINTFLAGS is not among them: it may
// come at any time and reads nothing of the view.
static bool IsEngineMessage(UINT msg) {
    switch (msg) {
    case WM_DRAWITEM: case WM_MEASUREITEM: case WM_VKEYTOITEM: case WM_COMPAREITEM:
    case WM_COMMAND: case WM_HSCROLL: case WM_VSCROLL: case WM_PARENTNOTIFY:
    case DEM_OPENENTRY: case DEM_CANCEL: case DEM_CLOSEDISPLAY: case DEM_CLOSEDISPLAY_ALT:
    case DEM_NEWDATA: case DEM_SIZE: case DEM_RENDERTEXT: case DEM_PRINTRANGE:
    case DEM_PRINTPAGE: case DEM_OPTIONCHANGED: case DEM_SELECTALL: case DEM_GETCOLUMNS:
        return true;
    default:
        return false;
    }
}

extern "C" __declspec(dllexport) LRESULT __stdcall DEProc(UINT msg, WPARAM wParam, LPARAM lParam,
                                                          ArchiveDisplay* rec) {
    if (msg == DEM_GETINFO) return OnGetInfo(wParam);
    if (!rec) return 0;
    if (IsEngineMessage(msg) && !ViewIsOpen(rec)) {
        // A view that is not open: protocol messages are answered as "nothing
        // done", window messages get the default window procedure.
        if (msg >= WM_USER) return 0;
        return DefaultProcessing(rec, msg, wParam, lParam);
    }

    switch (msg) {
    case WM_SETFOCUS: return OnSetFocus(rec, wParam, lParam);
    case WM_KILLFOCUS: return OnKillFocus(rec, wParam, lParam);
    case WM_DRAWITEM: DrawListItem(rec, (const DRAWITEMSTRUCT*)lParam); return 0;
    case WM_MEASUREITEM: MeasureListItem(rec, (MEASUREITEMSTRUCT*)lParam); return 0;
    case WM_VKEYTOITEM: return OnListKey(rec, wParam, lParam);
    case WM_CHARTOITEM: return ViewIsOpen(rec) ? (LRESULT)(int32_t)ListCharToItem(rec, wParam) : -1;
    case WM_COMPAREITEM: return (LRESULT)(int32_t)CompareEntries(rec, (const COMPAREITEMSTRUCT*)lParam);
    case WM_COMMAND: return OnCommand(rec, wParam, lParam);
    case WM_HSCROLL: OnHorzScroll(rec, wParam, lParam); return 0;
    case WM_VSCROLL: OnVertScroll(rec, wParam, lParam); return 0;
    case WM_PARENTNOTIFY: return OnParentNotify(rec, wParam);

    case DEM_OPENENTRY: OpenEntry(rec); return 0;
    case DEM_CANCEL: rec->cancelRequested = 1; return 0;
    case DEM_GETEXTRACTNAME: return (LRESULT)rec->extractName;
    case DEM_OPENDISPLAY: OpenDisplay(rec); return 0;
    case DEM_CLOSEDISPLAY:
    case DEM_CLOSEDISPLAY_ALT: CloseDisplay(rec); return 0;
    case DEM_NEWDATA: OnNewData(rec); return 0;
    case DEM_SIZE: {
        // Without a rectangle there is no new size to lay out.
        const int32_t* r = (const int32_t*)lParam;
        if (r) LayoutDisplay(rec, (uint16_t)(r[2] - r[0]), (uint16_t)(r[3] - r[1]));
        return 0;
    }
    case DEM_RENDERTEXT: return (LRESULT)(uint32_t)RenderText(rec, (uint8_t*)lParam);
    case DEM_PRINTRANGE: return (LRESULT)(uint32_t)SetPrintRange(rec, (uint8_t*)lParam);
    case DEM_PRINTFLAGS: return (LRESULT)(uint32_t)SetPrintFlag(rec, (uint8_t*)lParam);
    case DEM_PRINTPAGE: return (LRESULT)(uint32_t)PrintPage(rec, (uint8_t*)lParam);
    case DEM_OPTIONCHANGED: OnOptionChanged(rec, lParam); return 0;
    case DEM_SELECTALL: SelectAllEntries(rec); return 0;
    case DEM_GETCOLUMNS: return (LRESULT)GetColumnEdges(rec, (uint32_t)wParam, (int32_t*)lParam);

    case DEM_ACCEPTED_0534:
    case DEM_ACCEPTED_053B:
    case DEM_ACCEPTED_053C:
    case DEM_ACCEPTED_0562: return 0;

    default: return DefaultProcessing(rec, msg, wParam, lParam);
    }
}
