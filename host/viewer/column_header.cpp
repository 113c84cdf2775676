// The column titles above the engine's list: one title per column, placed where
// the engine says its columns begin and moved with the list's horizontal
// scrolling. A click on a title sorts by that column, a second click reverses
// the order; the sorted column's title carries an arrow.
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include "host/formats/column_sort.h"
#include "host/viewer/viewer_app.h"
#include "vovav/protocol.h"

namespace {

const char kHeaderBarClass[] = "ArchiveViewerHeaderBar";
// The last title reaches this far beyond its column's start, whatever the width
// of the lines: the folder and the free text behind it have no fixed end.
enum : int { LAST_TITLE_WIDTH = 4000, HEADER_ID = 41 };

// A title's text starts this far into its item (the control's margin of three
// edge widths), so an item starts that much before its column.
int TitleMargin() { return 3 * GetSystemMetrics(SM_CXEDGE); }

int ColumnLeftEdge(const ColumnHeader& h, uint32_t column) {
    // The name's title starts at the line's left edge, over the name's margin.
    if (column == 0) return 0;
    int left = h.edges[column] - TitleMargin();
    return left > 0 ? left : 0;
}

void PlaceHeader(ViewerApp* app) {
    ColumnHeader& h = app->header;
    if (!h.bar || !h.control) return;
    RECT bar;
    GetClientRect(h.bar, &bar);
    int width = h.edges[TITLE_COUNT - 1] + LAST_TITLE_WIDTH;
    if (width < bar.right + h.offset) width = bar.right + h.offset;
    MoveWindow(h.control, -h.offset, 0, width, bar.bottom, TRUE);
}

void SetTitles(ViewerApp* app) {
    ColumnHeader& h = app->header;
    uint32_t order = OptionValue(&app->view, OPT_ARCSORT);
    for (uint32_t c = 0; c < TITLE_COUNT; c++) {
        HDITEMA item = {};
        item.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
        item.pszText = (char*)ColumnTitle((TitledColumn)c);
        item.cxy = c + 1 < TITLE_COUNT ? ColumnLeftEdge(h, c + 1) - ColumnLeftEdge(h, c) : LAST_TITLE_WIDTH;
        item.fmt = HDF_LEFT | HDF_STRING;
        SortArrow arrow = ColumnArrow(order, (TitledColumn)c);
        if (arrow == ARROW_UP) item.fmt |= HDF_SORTUP;
        if (arrow == ARROW_DOWN) item.fmt |= HDF_SORTDOWN;
        if ((int)c < (int)SendMessageA(h.control, HDM_GETITEMCOUNT, 0, 0))
            SendMessageA(h.control, HDM_SETITEMA, c, (LPARAM)&item);
        else
            SendMessageA(h.control, HDM_INSERTITEMA, c, (LPARAM)&item);
    }
}

LRESULT OnHeaderNotify(ViewerApp* app, NMHDR* note) {
    switch (note->code) {
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW: {
        const NMHEADERA* click = (const NMHEADERA*)note;
        if (click->iItem < 0 || click->iItem >= (int)TITLE_COUNT) return 0;
        uint32_t current = OptionValue(&app->view, OPT_ARCSORT);
        uint32_t next = SortAfterClick(current, (TitledColumn)click->iItem);
        if (next != current) SetSortOrder(app, next);
        return 0;
    }
    // The columns are where the engine draws them: their titles cannot be dragged.
    case HDN_BEGINTRACKA:
    case HDN_BEGINTRACKW:
        return TRUE;
    }
    return 0;
}

LRESULT CALLBACK HeaderBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ViewerApp* app = &App();
    switch (msg) {
    case WM_NOTIFY:
        if (((NMHDR*)lParam)->hwndFrom == app->header.control) return OnHeaderNotify(app, (NMHDR*)lParam);
        return 0;
    case WM_SIZE:
        PlaceHeader(app);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

bool CreateColumnHeader(ViewerApp* app) {
    ColumnHeader& h = app->header;
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.hInstance = app->instance;
        wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
        wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
        wc.lpfnWndProc = HeaderBarProc;
        wc.lpszClassName = kHeaderBarClass;
        registered = RegisterClassA(&wc) != 0;
        if (!registered) return false;
    }
    h.bar = CreateWindowExA(0, kHeaderBarClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10,
                            app->view.frame, nullptr, app->instance, nullptr);
    if (!h.bar) return false;
    h.control = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_HORZ, 0, 0, 10, 10, h.bar,
                                (HMENU)(INT_PTR)HEADER_ID, app->instance, nullptr);
    if (!h.control) return false;
    SendMessageA(h.control, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
    // Its height: what the control asks for with its font.
    RECT room = {0, 0, 1000, 1000};
    WINDOWPOS pos = {};
    HDLAYOUT layout = {&room, &pos};
    SendMessageA(h.control, HDM_LAYOUT, 0, (LPARAM)&layout);
    h.height = pos.cy > 0 ? pos.cy : 20;
    return true;
}

void SyncColumnHeader(ViewerApp* app) {
    ColumnHeader& h = app->header;
    if (!h.control || !app->view.open) return;
    int32_t edges[TITLE_COUNT] = {};
    if (SendEngine(&app->view, DEM_GETCOLUMNS, TITLE_COUNT, (LPARAM)edges) != TITLE_COUNT) return;
    bool moved = memcmp(edges, h.edges, sizeof edges) != 0;
    memcpy(h.edges, edges, sizeof edges);
    SetTitles(app);
    if (moved) PlaceHeader(app);
}

void ScrollColumnHeader(ViewerApp* app, int offset) {
    if (offset == app->header.offset) return;
    app->header.offset = offset;
    PlaceHeader(app);
}
