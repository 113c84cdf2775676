// File > Print Preview: the printed pages of the whole list in a window of
// their own, one at a time, with Previous and Next (Page Up, Page Down, Home,
// End), Zoom In and Zoom Out (+, -; the page fits the window at first) and
// Print. The main window waits while the preview is open: the pages are those
// of the list as it was when the preview opened.
#include <windows.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "host/viewer/viewer_app.h"

namespace {

const char kPreviewClass[] = "ArchiveViewerPreview";
const uint32_t PART_NONE = UINT32_MAX;
enum : int {
    ID_PREVIOUS = 1,
    ID_NEXT,
    ID_ZOOM_IN,
    ID_ZOOM_OUT,
    ID_PRINT,
    ID_CLOSE,
    BAR_HEIGHT = 34,
    BUTTON_WIDTH = 86,
    GAP = 6,
};
// Zoom steps in percent of the page's own size; 0 fits the page to the window.
const int kZooms[] = {0, 100, 125, 150, 200, 300};

struct Preview {
    ViewerApp* app = nullptr;
    HWND window = nullptr, label = nullptr;
    std::vector<PageStart> starts;
    int page = 0;  // from 0
    size_t zoom = 0;
    int scrollX = 0, scrollY = 0;
    HDC pageDc = nullptr;
    HBITMAP pageBitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    int drawnPage = -1;
    // The part of the flat list (in the list's order) the view shows, when the
    // printout is of more than one; PART_NONE when none could be shown or the
    // view shows the archive's own first part in another order.
    uint32_t shownPart = 0;
    bool viewMoved = false;  // the view shows another document than before the preview
    std::string partError;   // why it could not
    std::vector<uint64_t> firstEntry;  // of each page: the entries on the pages before it
    uint64_t entries = 0;              // on all pages
    ListSelection selection;           // of the first part, given back after another was shown
};
Preview g_preview;

int PageCount() { return (int)g_preview.starts.size(); }

// A page of another part of the flat list than the view shows: the view
// shows that part first (outside painting, as it makes the engine's view anew).
void ShowPartOfPage() {
    Preview& p = g_preview;
    if (PageCount() == 0) return;
    const PageStart& start = p.starts[(size_t)p.page];
    if (start.parts <= 1 || start.part == p.shownPart) return;
    HCURSOR old = SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
    p.partError.clear();
    p.shownPart = ShowFlatPart(p.app, start.part, &p.partError, true) ? start.part : PART_NONE;
    p.viewMoved = true;
    SetCursor(old);
    p.drawnPage = -1;
}

void RenderPage() {
    Preview& p = g_preview;
    if (p.drawnPage == p.page || PageCount() == 0) return;
    const PageStart& start = p.starts[(size_t)p.page];
    if (start.parts > 1 && start.part != p.shownPart) {
        RECT all = {0, 0, PREVIEW_WIDTH, PREVIEW_HEIGHT};
        FillRect(p.pageDc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        RECT line = {PREVIEW_MARGIN, PREVIEW_MARGIN, PREVIEW_WIDTH - PREVIEW_MARGIN, PREVIEW_HEIGHT};
        std::string text = "This page cannot be shown: " + p.partError + ".";
        DrawTextA(p.pageDc, text.c_str(), -1, &line, DT_WORDBREAK | DT_NOPREFIX);
    } else {
        DrawPreviewPage(p.app, p.pageDc, PreviewPrintable(), start, p.page + 1, PageCount());
    }
    p.drawnPage = p.page;
}

RECT PageArea(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    r.top = BAR_HEIGHT;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// The page's size on the screen at the current zoom.
SIZE ShownSize(HWND window) {
    RECT area = PageArea(window);
    int zoom = kZooms[g_preview.zoom];
    SIZE s;
    if (zoom == 0) {
        int w = area.right - 2 * GAP, h = area.bottom - area.top - 2 * GAP;
        if (w < 1) w = 1;
        if (h < 1) h = 1;
        if ((long long)w * PREVIEW_HEIGHT > (long long)h * PREVIEW_WIDTH) w = h * PREVIEW_WIDTH / PREVIEW_HEIGHT;
        else h = w * PREVIEW_HEIGHT / PREVIEW_WIDTH;
        s.cx = w;
        s.cy = h;
    } else {
        s.cx = PREVIEW_WIDTH * zoom / 100;
        s.cy = PREVIEW_HEIGHT * zoom / 100;
    }
    return s;
}

void UpdateScrollBars(HWND window) {
    RECT area = PageArea(window);
    SIZE s = ShownSize(window);
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = s.cx + 2 * GAP;
    si.nPage = (UINT)area.right;
    if (g_preview.scrollX > si.nMax - (int)si.nPage) g_preview.scrollX = si.nMax - (int)si.nPage;
    if (g_preview.scrollX < 0) g_preview.scrollX = 0;
    si.nPos = g_preview.scrollX;
    SetScrollInfo(window, SB_HORZ, &si, TRUE);
    si.nMax = s.cy + 2 * GAP;
    si.nPage = (UINT)(area.bottom - area.top);
    if (g_preview.scrollY > si.nMax - (int)si.nPage) g_preview.scrollY = si.nMax - (int)si.nPage;
    if (g_preview.scrollY < 0) g_preview.scrollY = 0;
    si.nPos = g_preview.scrollY;
    SetScrollInfo(window, SB_VERT, &si, TRUE);
}

void UpdateControls() {
    Preview& p = g_preview;
    int zoom = kZooms[p.zoom];
    std::string text = "Page " + Grouped((uint64_t)p.page + 1) + " of " + Grouped((uint64_t)PageCount()) + ", " +
                       (zoom ? std::to_string(zoom) + "%" : std::string("whole page"));
    // Which entries of the printout the page holds, counted over every part.
    uint64_t first = p.firstEntry[(size_t)p.page] + 1;
    uint64_t last = (size_t)p.page + 1 < p.firstEntry.size() ? p.firstEntry[(size_t)p.page + 1] : p.entries;
    if (last >= first)
        text += "; entries " + Grouped(first) + (last > first ? "-" + Grouped(last) : std::string()) + " of " +
                Grouped(p.entries);
    SetWindowTextA(p.label, text.c_str());
    EnableWindow(GetDlgItem(p.window, ID_PREVIOUS), p.page > 0);
    EnableWindow(GetDlgItem(p.window, ID_NEXT), p.page + 1 < PageCount());
    EnableWindow(GetDlgItem(p.window, ID_ZOOM_OUT), p.zoom > 0);
    EnableWindow(GetDlgItem(p.window, ID_ZOOM_IN), p.zoom + 1 < sizeof kZooms / sizeof kZooms[0]);
    UpdateScrollBars(p.window);
    RECT area = PageArea(p.window);
    InvalidateRect(p.window, &area, TRUE);
}

void GoTo(int page) {
    if (page < 0) page = 0;
    if (page >= PageCount()) page = PageCount() - 1;
    if (page == g_preview.page) return;
    g_preview.page = page;
    g_preview.scrollY = 0;
    ShowPartOfPage();
    UpdateControls();
}

void Zoom(int step) {
    int z = (int)g_preview.zoom + step;
    if (z < 0 || z >= (int)(sizeof kZooms / sizeof kZooms[0])) return;
    g_preview.zoom = (size_t)z;
    UpdateControls();
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT area = PageArea(window);
    FillRect(dc, &area, (HBRUSH)(COLOR_APPWORKSPACE + 1));
    RenderPage();
    SIZE s = ShownSize(window);
    int x = GAP - g_preview.scrollX, y = area.top + GAP - g_preview.scrollY;
    // Centred when it is narrower than the window.
    if (s.cx + 2 * GAP < area.right) x = (area.right - s.cx) / 2;
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, x, y, s.cx, s.cy, g_preview.pageDc, 0, 0, PREVIEW_WIDTH, PREVIEW_HEIGHT, SRCCOPY);
    EndPaint(window, &ps);
}

void Scroll(HWND window, int bar, WPARAM wParam) {
    int& pos = bar == SB_HORZ ? g_preview.scrollX : g_preview.scrollY;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(window, bar, &si);
    switch (LOWORD(wParam)) {
    case SB_LINEUP: pos -= 40; break;
    case SB_LINEDOWN: pos += 40; break;
    case SB_PAGEUP: pos -= (int)si.nPage; break;
    case SB_PAGEDOWN: pos += (int)si.nPage; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    }
    UpdateScrollBars(window);
    RECT area = PageArea(window);
    InvalidateRect(window, &area, TRUE);
}

HWND AddButton(HWND window, int id, const char* text, int index) {
    HWND b = CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, GAP + index * (BUTTON_WIDTH + GAP),
                             GAP / 2 + 2, BUTTON_WIDTH, BAR_HEIGHT - GAP - 2, window, (HMENU)(INT_PTR)id,
                             g_preview.app->instance, nullptr);
    SendMessageA(b, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
    return b;
}

void ClosePreview() {
    Preview& p = g_preview;
    if (!p.window) return;
    HWND window = p.window;
    p.window = nullptr;
    EnableWindow(p.app->view.frame, TRUE);
    DestroyWindow(window);
    SelectObject(p.pageDc, p.oldBitmap);
    DeleteObject(p.pageBitmap);
    DeleteDC(p.pageDc);
    p.pageDc = nullptr;
    p.pageBitmap = nullptr;
    p.starts.clear();
    p.firstEntry.clear();
    // The view shows what it showed before the preview again.
    if (p.viewMoved) {
        std::string error;
        if (ShowFlatPart(p.app, 0, &error)) GiveSelection(p.app, p.selection);
        p.viewMoved = false;
    }
    SetActiveWindow(p.app->view.frame);
}

LRESULT CALLBACK PreviewProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_PREVIOUS: GoTo(g_preview.page - 1); break;
        case ID_NEXT: GoTo(g_preview.page + 1); break;
        case ID_ZOOM_IN: Zoom(1); break;
        case ID_ZOOM_OUT: Zoom(-1); break;
        case ID_PRINT: {
            ViewerApp* app = g_preview.app;
            ClosePreview();
            PrintList(app, false);
            break;
        }
        case ID_CLOSE: ClosePreview(); break;
        }
        SetFocus(window);
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_PRIOR: GoTo(g_preview.page - 1); return 0;
        case VK_NEXT: GoTo(g_preview.page + 1); return 0;
        case VK_HOME: GoTo(0); return 0;
        case VK_END: GoTo(PageCount() - 1); return 0;
        case VK_ADD: case VK_OEM_PLUS: Zoom(1); return 0;
        case VK_SUBTRACT: case VK_OEM_MINUS: Zoom(-1); return 0;
        case VK_ESCAPE: ClosePreview(); return 0;
        }
        break;
    case WM_MOUSEWHEEL:
        Scroll(window, SB_VERT, (short)HIWORD(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN);
        return 0;
    case WM_HSCROLL: Scroll(window, SB_HORZ, wParam); return 0;
    case WM_VSCROLL: Scroll(window, SB_VERT, wParam); return 0;
    case WM_SIZE: {
        RECT r;
        GetClientRect(window, &r);
        if (g_preview.label) MoveWindow(g_preview.label, GAP + 6 * (BUTTON_WIDTH + GAP), GAP, r.right, BAR_HEIGHT - 2 * GAP, TRUE);
        UpdateScrollBars(window);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case WM_PAINT: Paint(window); return 0;
    case WM_ERASEBKGND: {
        RECT bar;
        GetClientRect(window, &bar);
        bar.bottom = BAR_HEIGHT;
        FillRect((HDC)wParam, &bar, (HBRUSH)(COLOR_BTNFACE + 1));
        return 1;
    }
    case WM_CLOSE: ClosePreview(); return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

}  // namespace

bool IsPreviewWindow(HWND window) { return window && window == g_preview.window; }

void ShowPrintPreview(ViewerApp* app) {
    Preview& p = g_preview;
    if (p.window) {
        SetActiveWindow(p.window);
        return;
    }
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.hInstance = app->instance;
        wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
        wc.lpfnWndProc = PreviewProc;
        wc.lpszClassName = kPreviewClass;
        registered = RegisterClassA(&wc) != 0;
    }
    p = Preview();
    p.app = app;
    HDC screen = GetDC(nullptr);
    p.pageDc = CreateCompatibleDC(screen);
    p.pageBitmap = CreateCompatibleBitmap(screen, PREVIEW_WIDTH, PREVIEW_HEIGHT);
    ReleaseDC(nullptr, screen);
    if (!p.pageDc || !p.pageBitmap) {
        if (p.pageDc) DeleteDC(p.pageDc);
        if (p.pageBitmap) DeleteObject(p.pageBitmap);
        Report(app, "The print preview could not be made.", MB_ICONEXCLAMATION);
        return;
    }
    p.oldBitmap = SelectObject(p.pageDc, p.pageBitmap);
    p.selection = TakeSelection(app);
    // Where each page starts, found by running the job once on the page bitmap.
    std::string error;
    int counted = CountPages(app, p.pageDc, PreviewPrintable(), false, &p.starts, &error);
    if (counted <= 0) {
        SelectObject(p.pageDc, p.oldBitmap);
        DeleteObject(p.pageBitmap);
        DeleteDC(p.pageDc);
        if (counted < 0) Report(app, "The print preview could not be made: " + error + ".", MB_ICONEXCLAMATION);
        else Report(app, "There is nothing to print.");
        p.starts.clear();
        return;
    }
    // Each part's range counts its lines; a page starts at its part's current line.
    uint64_t before = 0;
    for (size_t k = 0; k < p.starts.size(); k++) {
        const PageStart& s = p.starts[k];
        if (k > 0 && s.part != p.starts[k - 1].part) before += p.starts[k - 1].range.count;
        p.firstEntry.push_back(before + (uint64_t)(uint16_t)(s.range.current - s.range.first));
    }
    p.entries = before + p.starts.back().range.count;
    // The view shows the archive's own first part, which is the first listed
    // one in the archive's order only; the first page's part is shown.
    p.shownPart = PartsAsRead(app) ? 0 : PART_NONE;
    ShowPartOfPage();
    std::string title = "Print Preview - " + PageTitle(app);
    p.window = CreateWindowExA(0, kPreviewClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL |
                                                                    WS_CLIPCHILDREN,
                               40, 30, 1000, 680, app->view.frame, nullptr, app->instance, nullptr);
    if (!p.window) return;
    AddButton(p.window, ID_PREVIOUS, "< Previous", 0);
    AddButton(p.window, ID_NEXT, "Next >", 1);
    AddButton(p.window, ID_ZOOM_IN, "Zoom In", 2);
    AddButton(p.window, ID_ZOOM_OUT, "Zoom Out", 3);
    AddButton(p.window, ID_PRINT, "Print...", 4);
    AddButton(p.window, ID_CLOSE, "Close", 5);
    p.label = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, 0, 0, 10, 10, p.window, nullptr,
                              app->instance, nullptr);
    SendMessageA(p.label, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
    EnableWindow(app->view.frame, FALSE);
    UpdateControls();
    ShowWindow(p.window, SW_SHOWNORMAL);
    SetFocus(p.window);
}

int PreviewPageCount() { return g_preview.window ? PageCount() : 0; }
