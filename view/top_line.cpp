// Following the list box's own moves of its top line; see view/top_line.h.
#include <windows.h>

#include "base/display_record.h"
#include "view/scrolling.h"
#include "view/top_line.h"
#include "view/type_ahead.h"

void TakeListTop(ArchiveDisplay* rec) {
    if (!rec->listBox) return;
    rec->topIndex = (uint16_t)SendMessageA(rec->listBox, LB_GETTOPINDEX, 0, 0);
}

// Called while the list work that ends is still counted, so that the question
// to the list box and the host's handling of the report are nested work and do
// not come back here.
static void FollowListTop(ArchiveDisplay* rec) {
    if (rec->extra.openMark != VIEW_OPEN_MARK || !rec->listBox) return;
    const uint16_t before = rec->topIndex;
    TakeListTop(rec);
    if (rec->topIndex != before) ReportVertPos(rec);
}

void BeginListWork(ArchiveDisplay* rec) { rec->extra.listWork++; }

void EndListWork(ArchiveDisplay* rec) {
    if (rec->extra.listWork == 1) FollowListTop(rec);
    if (rec->extra.listWork > 0) rec->extra.listWork--;
}

// Questions that only read the list box's state: they cannot move its top
// line, and they come once per line when the host or the engine walks the
// list, so they go straight to the list box.
static bool OnlyReads(UINT msg) {
    switch (msg) {
    case LB_GETITEMDATA: case LB_GETCOUNT: case LB_GETSEL: case LB_GETSELCOUNT: case LB_GETSELITEMS:
    case LB_GETITEMRECT: case LB_GETTOPINDEX: case LB_GETCARETINDEX: case LB_GETANCHORINDEX:
    case LB_GETITEMHEIGHT: case LB_GETCURSEL:
        return true;
    default:
        return false;
    }
}

// The list box that had the last message, with its view: a message comes for
// every line while the list fills and while its lines are read, and reading
// the window's own data would be one more system call each time.
struct WatchedList {
    HWND window;
    ArchiveDisplay* rec;
};
static WatchedList g_lastList;

static ArchiveDisplay* ViewOfList(HWND window) {
    if (window != g_lastList.window) g_lastList = {window, (ArchiveDisplay*)GetWindowLongPtrW(window, GWLP_USERDATA)};
    return g_lastList.rec;
}

// A Unicode procedure, so that a typed character reaches the engine whole in
// every code page (see ListTypedCharacter); the list box's own procedure gets
// every other message as before, converted where a message holds text.
static LRESULT CALLBACK WatchedListBoxProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    ArchiveDisplay* rec = ViewOfList(window);
    WNDPROC listBoxProc = rec->extra.listBoxProc;
    if (OnlyReads(msg)) return CallWindowProcW(listBoxProc, window, msg, wParam, lParam);
    switch (msg) {
    case WM_NCDESTROY:
        // The last message of the window: it leaves with its own procedure.
        SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)listBoxProc);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (g_lastList.window == window) g_lastList = {};
        return CallWindowProcW(listBoxProc, window, msg, wParam, lParam);
    case WM_DESTROY:
        return CallWindowProcW(listBoxProc, window, msg, wParam, lParam);
    case WM_CHAR: {
        if (rec->extra.openMark != VIEW_OPEN_MARK) break;
        BeginListWork(rec);
        bool taken = ListTypedCharacter(rec, wParam);
        EndListWork(rec);
        if (taken) return 0;
        break;
    }
    default:
        break;
    }
    BeginListWork(rec);
    LRESULT result = CallWindowProcW(listBoxProc, window, msg, wParam, lParam);
    EndListWork(rec);
    return result;
}

void WatchListBox(ArchiveDisplay* rec) {
    rec->extra.listWork = 0;
    SetWindowLongPtrW(rec->listBox, GWLP_USERDATA, (LONG_PTR)rec);
    g_lastList = {rec->listBox, rec};
    rec->extra.listBoxProc =
        (WNDPROC)SetWindowLongPtrW(rec->listBox, GWLP_WNDPROC, (LONG_PTR)WatchedListBoxProc);
}
