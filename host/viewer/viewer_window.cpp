// The viewer's windows: the frame with its menu and status bar, the display
// window whose every message goes through DEProc, and the two windows whose
// standard scroll bars serve the engine's list.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>

#include "host/viewer/resource_ids.h"
#include "host/viewer/viewer_app.h"
#include "host/viewer/viewer_script.h"
#include "vovav/protocol.h"

namespace {

const char kFrameClass[] = "ArchiveViewerFrame";
const char kDisplayClass[] = "ArchiveViewerDisplay";
const char kScrollClass[] = "ArchiveViewerScroll";

// The display window that had the last message, with its view: while the list
// box fills, it asks its owner to compare two lines many times for each line,
// and reading the window's own data is one more system call each time.
struct DisplayView {
    HWND window;
    HostView* view;
};
DisplayView g_lastDisplay;

HostView* ViewOfDisplay(HWND hwnd) {
    if (hwnd != g_lastDisplay.window) g_lastDisplay = {hwnd, (HostView*)GetWindowLongPtrA(hwnd, GWLP_USERDATA)};
    return g_lastDisplay.view;
}

// The display window belongs to the engine: from its creation on, every message
// is handed to DEProc with the view's record.
LRESULT CALLBACK DisplayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HostView* view = ViewOfDisplay(hwnd);
    if (msg == WM_NCCREATE) {
        view = (HostView*)((CREATESTRUCTA*)lParam)->lpCreateParams;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)view);
        g_lastDisplay = {hwnd, view};
        // The engine's default processing goes to the display window, so the
        // record names it before the first message reaches the engine.
        if (view && view->record) view->header()->displayWindow = hwnd;
    }
    if (!view || !view->record || !view->proc) return DefWindowProcA(hwnd, msg, wParam, lParam);
    // The progress dialog's Cancel reaches the engine through this window.
    if (msg == DEM_CANCEL) view->cancelSeen = true;
    view->engineDepth++;
    LRESULT result = view->proc(msg, wParam, lParam, view->record);
    view->engineDepth--;
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        g_lastDisplay = {};
    }
    return result;
}

// A window that is only its standard scroll bar. Its scroll requests go to the
// display window, with the thumb position in the low 16 bits of lParam.
LRESULT CALLBACK ScrollProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
        ViewerApp* app = &App();
        int bar = msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
        WORD code = LOWORD(wParam);
        LPARAM position = 0;
        if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
            SCROLLINFO si = {};
            si.cbSize = sizeof si;
            si.fMask = SIF_TRACKPOS;
            position = GetScrollInfo(hwnd, bar, &si) ? (LPARAM)(si.nTrackPos & 0xFFFF) : (LPARAM)HIWORD(wParam);
        }
        if (app->view.display) SendMessageA(app->view.display, msg, MAKEWPARAM(code, (WORD)position), position);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

enum : int { SPLITTER_WIDTH = 5, PANE_MIN_WIDTH = 60 };
// The status line: the count of entries, of the selected, and the reading's.
enum : int { STATUS_PARTS = 3 };

// The frame's client area below the menu and above the status bar.
RECT PaneArea(ViewerApp* app) {
    RECT client;
    GetClientRect(app->view.frame, &client);
    client.top = app->find.box ? app->find.height : 0;
    if (app->status) {
        RECT sr;
        GetWindowRect(app->status, &sr);
        client.bottom -= sr.bottom - sr.top;
        if (client.bottom < 0) client.bottom = 0;
    }
    return client;
}

// Moves a pane; the panes uncovered or resized are erased and drawn with the
// frame's next paint, once, not at each move (a themed scroll bar takes
// milliseconds to draw).
void PlacePane(HWND window, int x, int y, int w, int h) {
    SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
}

bool FrameLaidOutAsIs(const ViewerApp* app) {
    RECT client;
    GetClientRect(app->view.frame, &client);
    return app->laidOut && client.right == app->laidOutSize.cx && client.bottom == app->laidOutSize.cy;
}

bool OnSplitter(ViewerApp* app, int x) {
    return app->pane.shown && x >= app->pane.width && x < app->pane.width + SPLITTER_WIDTH;
}

void DragSplitter(ViewerApp* app, int x) {
    RECT area = PaneArea(app);
    int most = area.right - SPLITTER_WIDTH - PANE_MIN_WIDTH;
    if (x > most) x = most;
    if (x < PANE_MIN_WIDTH) x = PANE_MIN_WIDTH;
    if (x == app->pane.width) return;
    app->pane.width = x;
    LayoutFrame(app);
    // The moved panes are drawn whole: what they showed before moves with them.
    RedrawWindow(app->view.frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// A bar that is not needed stays on the screen, greyed, rather than vanishing
// with an empty range.
void SetScrollEnabled(HWND window, int bar, bool enabled) {
    EnableWindow(window, enabled);
    if (!enabled) {
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        SetScrollInfo(window, bar, &si, TRUE);
    } else {
        ShowScrollBar(window, bar, TRUE);
    }
    EnableScrollBar(window, bar, enabled ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

// The engine's scroll notifications: the host's bars follow them, whichever
// scroll bar calls the engine makes itself.
void OnScrollNote(ViewerApp* app, UINT msg, LPARAM lParam) {
    HostView& v = app->view;
    bool vertical = msg >= DEN_VSCROLLPOS && msg <= DEN_VSCROLLENABLE;
    HWND window = vertical ? v.vertScroll : v.horzScroll;
    int bar = vertical ? SB_VERT : SB_HORZ;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    switch (msg) {
    case DEN_VSCROLLPOS:
    case DEN_HSCROLLPOS:
        if (msg == DEN_HSCROLLPOS) ScrollColumnHeader(app, (int)lParam);
        si.fMask = SIF_POS;
        si.nPos = (int)lParam;
        SetScrollInfo(window, bar, &si, TRUE);
        break;
    case DEN_VSCROLLPAGE:
    case DEN_HSCROLLPAGE:
        si.fMask = SIF_PAGE;
        si.nPage = (UINT)lParam;
        SetScrollInfo(window, bar, &si, TRUE);
        break;
    case DEN_VSCROLLRANGE:
    case DEN_HSCROLLRANGE:
        si.fMask = SIF_RANGE;
        si.nMin = (int)(int16_t)LOWORD(lParam);
        si.nMax = (int)HIWORD(lParam);
        SetScrollInfo(window, bar, &si, TRUE);
        break;
    case DEN_VSCROLLENABLE:
    case DEN_HSCROLLENABLE:
        SetScrollEnabled(window, bar, lParam == 1);
        break;
    }
}

void UpdateMenuChecks(ViewerApp* app, HMENU menu) {
    uint32_t order = OptionValue(&app->view, OPT_ARCSORT);
    const UINT items[] = {IDM_SORT_INTERNAL, IDM_SORT_NAME, IDM_SORT_SIZE, IDM_SORT_DATE};
    for (UINT i = 0; i < 4; i++)
        CheckMenuItem(menu, items[i],
                      MF_BYCOMMAND | ((order & ~(uint32_t)SORT_DESCENDING) == i + 1 ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, IDM_SORT_REVERSE, MF_BYCOMMAND | ((order & SORT_DESCENDING) ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuItem(menu, IDM_SORT_REVERSE,
                   MF_BYCOMMAND | ((order & ~(uint32_t)SORT_DESCENDING) == SORT_INTERNAL ? MF_GRAYED : MF_ENABLED));
    int count = (int)SendMessageA(EngineListBox(app), LB_GETCOUNT, 0, 0);
    UINT selection = app->selectedCount > 0 ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(menu, IDM_COPY, MF_BYCOMMAND | selection);
    EnableMenuItem(menu, IDM_SAVE_SELECTION, MF_BYCOMMAND | selection);
    EnableMenuItem(menu, IDM_OPEN_ENTRY, MF_BYCOMMAND | (count > 0 ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, IDM_PROPERTIES, MF_BYCOMMAND | (count > 0 ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, IDM_FIND, MF_BYCOMMAND | (app->pane.shown ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, IDM_BACK, MF_BYCOMMAND | (app->nested.empty() ? MF_GRAYED : MF_ENABLED));
    EnableMenuItem(menu, IDM_END_FIND, MF_BYCOMMAND | (app->find.active ? MF_ENABLED : MF_GRAYED));
}

void OnCommand(ViewerApp* app, UINT id) {
    if (id >= IDM_RECENT_FIRST && id < IDM_RECENT_FIRST + RECENT_MAX) {
        OpenRecent(app, id - IDM_RECENT_FIRST);
        return;
    }
    switch (id) {
    case IDM_OPEN_ARCHIVE: ShowOpenDialog(app); break;
    case IDM_OPEN_ENTRY: OpenCaretEntry(app); break;
    case IDM_SAVE_SELECTION: RequestSave(app, ARCACTION_SAVE_SELECTION); break;
    case IDM_SAVE_ALL: SaveAllFromWindow(app); break;
    case IDM_PRINT: PrintList(app); break;
    case IDM_PRINT_PREVIEW: ShowPrintPreview(app); break;
    case IDM_SHORTCUTS: ShowKeyboardShortcuts(app); break;
    case IDM_EXIT: PostMessageA(app->view.frame, WM_CLOSE, 0, 0); break;
    case IDM_COPY: CopySelection(app); break;
    case IDM_SELECT_ALL: SelectAll(app); break;
    case IDM_SORT_DIALOG: ShowSortDialog(app); break;
    case IDM_SORT_INTERNAL: SetSortOrder(app, SORT_INTERNAL); break;
    case IDM_SORT_NAME: SetSortOrder(app, SORT_NAME); break;
    case IDM_SORT_SIZE: SetSortOrder(app, SORT_SIZE); break;
    case IDM_SORT_DATE: SetSortOrder(app, SORT_DATETIME); break;
    case IDM_SORT_REVERSE: SetSortOrder(app, OptionValue(&app->view, OPT_ARCSORT) ^ SORT_DESCENDING); break;
    case IDM_PARENT_FOLDER: SelectParentFolder(app); break;
    case IDM_FIND: FocusFindBox(app); break;
    case IDM_PROPERTIES: ShowProperties(app); break;
    case IDM_BACK: {
        std::string error;
        if (!BackToOuterArchive(app, &error)) Report(app, error);
        break;
    }
    case IDM_END_FIND: EndFind(app); break;
    case IDM_ABOUT: ShowAbout(app); break;
    }
}

void TraceNote(UINT msg, WPARAM wParam, LPARAM lParam) {
    char line[96];
    snprintf(line, sizeof line, "note 0x%04X wParam %lu lParam 0x%08lX\n", msg, (unsigned long)wParam,
             (unsigned long)lParam);
    WriteStderr(line);
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ViewerApp* app = &App();
    if (app->trace && msg >= DEN_SELECTION && msg <= DEN_HSCROLLENABLE) TraceNote(msg, wParam, lParam);
    if (msg >= DEN_VSCROLLPOS && msg <= DEN_HSCROLLENABLE) {
        OnScrollNote(app, msg, lParam);
        return 0;
    }
    switch (msg) {
    case DEN_SELECTION:
        app->selectedCount = (int)SendMessageA(EngineListBox(app), LB_GETSELCOUNT, 0, 0);
        if (app->selectedCount < 0) app->selectedCount = 0;
        UpdateStatus(app);
        return 0;
    case DEN_CONTEXTMENU: {
        POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
        ClientToScreen(app->view.display, &pt);
        ShowContextMenu(app, pt.x, pt.y);
        return 0;
    }
    case DEN_VIEWFILE:
        if (lParam) OnViewFile(app, (const uint8_t*)lParam);
        return 0;
    case DEN_SAVEREPORT:
        return lParam ? OnSaveReport(app, (const SaveReport*)lParam) : 0;
    case WM_VIEW_EXTRACTED:
        OnViewExtracted(app);
        return 0;
    case WM_SCRIPT_ANSWER:
        AnswerDialog(app, (HWND)wParam);
        return 0;
    case WM_TIMER:
        if (wParam == SCRIPT_SWEEP_TIMER) SweepDialogs(app);
        if (wParam == FIND_TIMER) OnFindTimer(app);
        if (wParam == TEMP_SWEEP_TIMER) SweepTempCopies(app);
        return 0;
    case WM_SIZE:
        // Shown for the first time, the frame reports the size it was laid
        // out in already: the panes stay where they are.
        if (!FrameLaidOutAsIs(app)) LayoutFrame(app);
        UpdateStatus(app);
        return 0;
    case WM_NOTIFY:
        return OnFolderPaneNotify(app, (NMHDR*)lParam);
    case WM_DROPFILES:
        OnDropFiles(app, (HDROP)wParam);
        return 0;
    case WM_SETCURSOR:
        if ((HWND)wParam == hwnd && LOWORD(lParam) == HTCLIENT) {
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(hwnd, &pt);
            if (OnSplitter(app, pt.x)) {
                SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_SIZEWE));
                return TRUE;
            }
        }
        break;
    case WM_LBUTTONDOWN:
        if (OnSplitter(app, (short)LOWORD(lParam))) {
            app->pane.dragging = true;
            SetCapture(hwnd);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (app->pane.dragging) DragSplitter(app, (short)LOWORD(lParam));
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (app->pane.dragging) {
            app->pane.dragging = false;
            if (msg == WM_LBUTTONUP) ReleaseCapture();
        }
        return 0;
    case WM_SETFOCUS:
        // The engine hands the focus to its host on Tab: on to the tree.
        if (app->pane.shown && app->pane.tree) {
            SetFocus(app->pane.tree);
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // The focus goes to the view; the engine hands it on to its list.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && app->view.display) {
            SetFocus(app->view.display);
            return 0;
        }
        break;
    case WM_COMMAND:
        if (lParam == 0) OnCommand(app, LOWORD(wParam));
        else if ((HWND)lParam == app->find.box && HIWORD(wParam) == EN_CHANGE) OnFindBoxChange(app);
        return 0;
    case WM_INITMENUPOPUP:
        UpdateMenuChecks(app, (HMENU)wParam);
        if ((HMENU)wParam == GetSubMenu(GetMenu(hwnd), 0)) UpdateRecentMenu(app, (HMENU)wParam);
        return 0;
    case WM_CLOSE:
        CloseViewer(app);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

std::string Title(const ViewerApp* app) {
    if (app->view.archivePath.empty()) return "Archive Viewer - Demo archive";
    return "Archive Viewer - " + ShownArchiveName(app) + NestingText(app);
}

}  // namespace

void SetTitle(ViewerApp* app) {
    if (app->view.frame) SetWindowTextA(app->view.frame, Title(app).c_str());
}

ViewerApp& App() {
    static ViewerApp app;
    return app;
}

void LayoutFrame(ViewerApp* app) {
    HostView& v = app->view;
    if (!v.frame) return;
    RECT client;
    GetClientRect(v.frame, &client);
    app->laidOut = true;
    app->laidOutSize = SIZE{client.right, client.bottom};
    if (app->status) {
        SendMessageA(app->status, WM_SIZE, 0, 0);
        // The counts take what they need; the rest is the reading's and the folder's.
        int width = client.right;
        int counts = width / 6 < 150 ? width / 6 : 150;
        int parts[STATUS_PARTS] = {counts, 2 * counts, -1};
        SendMessageA(app->status, SB_SETPARTS, STATUS_PARTS, (LPARAM)parts);
    }
    PlaceFindBox(app, client.right);
    // Only an archive's files can be searched.
    if (app->find.box) EnableWindow(app->find.box, app->pane.shown);
    RECT area = PaneArea(app);
    // The folder tree on the left, the splitter, then the engine's view.
    int left = 0;
    if (app->pane.tree) {
        ShowWindow(app->pane.tree, app->pane.shown ? SW_SHOWNA : SW_HIDE);
        if (app->pane.shown) {
            PlacePane(app->pane.tree, 0, area.top, app->pane.width, area.bottom - area.top);
            left = app->pane.width + SPLITTER_WIDTH;
        }
    }
    // A standard horizontal bar is only shown in a window taller than the bar.
    int barH = GetSystemMetrics(SM_CYHSCROLL) + 1, barW = GetSystemMetrics(SM_CXVSCROLL);
    // The column titles above the list, as wide as it.
    int top = area.top + (app->header.bar ? app->header.height : 0);
    int w = area.right - left - barW, h = area.bottom - barH - top;
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    if (app->header.bar) PlacePane(app->header.bar, left, area.top, w, top - area.top);
    if (v.display) PlacePane(v.display, left, top, w, h);
    if (v.horzScroll) PlacePane(v.horzScroll, left, top + h, w, barH);
    if (v.vertScroll) PlacePane(v.vertScroll, left + w, top, barW, h);
    // A folder without files of its own shows what it holds in place of the list.
    bool note = app->pane.noteShown && app->pane.note && !app->find.active;
    for (HWND window : {v.display, v.horzScroll, v.vertScroll})
        if (window) ShowWindow(window, note ? SW_HIDE : SW_SHOWNA);
    if (app->pane.note) {
        PlacePane(app->pane.note, left, top + h / 3, area.right - left, h / 3);
        ShowWindow(app->pane.note, note ? SW_SHOWNA : SW_HIDE);
    }
    if (v.open) {
        int32_t rect[4] = {0, 0, w, h};
        SendEngineBarsHeld(&v, DEM_SIZE, 0, (LPARAM)rect);
        DrawScrollBars(&v, true);
    }
    InvalidateRect(v.frame, nullptr, TRUE);
}

HWND EngineListBox(const ViewerApp* app) {
    return app->view.display ? GetDlgItem(app->view.display, ENGINE_LIST_BOX_ID) : nullptr;
}

bool RegisterViewerClasses(HINSTANCE instance) {
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSA wc = {};
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hIcon = LoadIconA(nullptr, (LPCSTR)IDI_APPLICATION);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = kFrameClass;
    wc.lpszMenuName = MAKEINTRESOURCEA(IDR_VIEWER_MENU);
    if (!RegisterClassA(&wc)) return false;

    wc.lpszMenuName = nullptr;
    wc.hIcon = nullptr;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpfnWndProc = DisplayProc;
    wc.lpszClassName = kDisplayClass;
    if (!RegisterClassA(&wc)) return false;

    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpfnWndProc = ScrollProc;
    wc.lpszClassName = kScrollClass;
    return RegisterClassA(&wc) != 0;
}

bool CreateViewerWindows(ViewerApp* app, std::string* error) {
    HostView& v = app->view;
    v.frame = CreateWindowExA(0, kFrameClass, Title(app).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 960,
                              640, nullptr, nullptr, app->instance, nullptr);
    if (!v.frame) {
        *error = "The viewer window could not be created.";
        return false;
    }
    if (!app->unseen)
        app->status = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | SBARS_TOOLTIPS, 0,
                                      0, 0, 0, v.frame, nullptr, app->instance, nullptr);
    v.horzScroll = CreateWindowExA(0, kScrollClass, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL, 0, 0, 10, 10, v.frame,
                                   nullptr, app->instance, nullptr);
    v.vertScroll = CreateWindowExA(0, kScrollClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 10, 10, v.frame,
                                   nullptr, app->instance, nullptr);
    if (!v.horzScroll || !v.vertScroll ||
        (!app->unseen && (!CreateFolderPane(app) || !CreateColumnHeader(app) || !CreateFindBox(app)))) {
        *error = "The view windows could not be created.";
        return false;
    }
    DragAcceptFiles(v.frame, TRUE);
    ResetFolderPane(app);
    StartArchiveTiming(app);
    return ShowDocument(app, app->archive, error);
}

void CloseView(ViewerApp* app) {
    HostView& v = app->view;
    if (v.open) {
        v.open = false;
        SendEngine(&v, DEM_CLOSEDISPLAY);
    }
    if (v.display && IsWindow(v.display)) DestroyWindow(v.display);
    v.display = nullptr;
    FreeRecord(&v);
    if (app->pane.viewDocument) CHKitDestroyDocument(app->pane.viewDocument);
    app->pane.viewDocument = 0;
    app->selectedCount = 0;
}

bool ShowDocument(ViewerApp* app, uint32_t document, std::string* error) {
    HostView& v = app->view;
    CloseView(app);
    v.filter = document;
    app->commandNote.clear();
    v.producing = false;
    v.reportedComplete = false;
    v.timedFirstData = false;
    if (document != app->archive) app->pane.viewDocument = document;
    if (!CreateRecord(&v, error)) return false;
    HostHeader* h = v.header();
    h->horzScrollWindow = v.horzScroll;
    h->vertScrollWindow = v.vertScroll;
    SetScrollEnabled(v.horzScroll, SB_HORZ, false);
    SetScrollEnabled(v.vertScroll, SB_VERT, false);
    CreateWindowExA(0, kDisplayClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10, v.frame, nullptr,
                    app->instance, &v);
    v.display = h->displayWindow;
    if (!v.display) {
        *error = "The view windows could not be created.";
        return false;
    }
    LayoutFrame(app);
    QueryPerformanceCounter(&v.opened);
    SendEngineBarsHeld(&v, DEM_OPENDISPLAY);
    v.open = true;
    // A folder's document holds what the archive's index had at once.
    if (CHTotalChunks(0, document) > 0) SendEngineBarsHeld(&v, DEM_NEWDATA);
    DrawScrollBars(&v, true);
    app->header.offset = 0;
    LayoutFrame(app);
    SyncColumnHeader(app);
    UpdateStatus(app);
    return true;
}

namespace {

// A text as wide as a status bar's part, or cut between characters with "..."
// at its end; drawn through the Unicode call, whatever the characters.
void SetStatusPart(HWND status, int part, const std::string& text) {
    RECT r = {};
    SendMessageA(status, SB_GETRECT, (WPARAM)part, (LPARAM)&r);
    int room = r.right - r.left - 2 * GetSystemMetrics(SM_CXEDGE) - 6;
    // A part is drawn again whenever its text is set: only when it changes.
    struct Shown {
        HWND status;
        int room;
        std::string text;
    };
    static Shown shown[STATUS_PARTS];
    if (part < 0 || part >= STATUS_PARTS) return;
    Shown& last = shown[part];
    if (last.status == status && last.room == room && last.text == text) return;
    last = Shown{status, room, text};
    std::wstring w = WideText(text);
    HDC dc = GetDC(status);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageA(status, WM_GETFONT, 0, 0));
    SIZE size = {};
    GetTextExtentPoint32W(dc, w.c_str(), (int)w.size(), &size);
    if (room > 0 && size.cx > room) {
        const wchar_t dots[] = L"...";
        SIZE dotSize = {};
        GetTextExtentPoint32W(dc, dots, 3, &dotSize);
        int fit = 0;
        GetTextExtentExPointW(dc, w.c_str(), (int)w.size(), room - dotSize.cx, &fit, nullptr, &size);
        // Not between the two halves of a pair.
        if (fit > 0 && fit < (int)w.size() && IS_LOW_SURROGATE(w[(size_t)fit])) fit--;
        w = w.substr(0, (size_t)(fit > 0 ? fit : 0)) + dots;
    }
    SelectObject(dc, old);
    ReleaseDC(status, dc);
    SendMessageW(status, SB_SETTEXTW, (WPARAM)part, (LPARAM)w.c_str());
    // The whole text, when it was cut, shows as the part's tip.
    SendMessageW(status, SB_SETTIPTEXTW, (WPARAM)part, (LPARAM)WideText(text).c_str());
}

}  // namespace

void UpdateStatus(ViewerApp* app) {
    if (!app->status) return;
    HWND list = EngineListBox(app);
    int count = list ? (int)SendMessageA(list, LB_GETCOUNT, 0, 0) : 0;
    if (count < 0) count = 0;
    SetStatusPart(app->status, 0, Grouped((uint64_t)count) + (count == 1 ? " entry" : " entries"));
    SetStatusPart(app->status, 1, Grouped((uint64_t)app->selectedCount) + " selected");

    CHKitFilterStatus st;
    CHKitGetStatus(app->view.filter, &st);
    std::string filter = app->commandNote.empty() ? std::string() : app->commandNote + " ";
    CHKitFilterStatus whole;
    CHKitGetStatus(app->archive, &whole);
    const uint64_t archiveEntries = (uint64_t)whole.entriesListed + whole.entriesLeftOut;
    if (app->view.producing) {
        unsigned percent = st.bytesTotal ? (unsigned)((uint64_t)st.bytesDone * 100 / st.bytesTotal) : 0;
        filter += "Reading the archive... " + std::to_string(percent) + "%";
        // The archive's count while it is read only beside a folder's: beside
        // the flat list, which follows the reading a moment later, the two
        // would seem to disagree.
        bool flat = !app->find.active && app->pane.current.folder == NODE_ALL_ENTRIES;
        if (app->pane.shown && !flat) filter += ", " + Grouped(archiveEntries) + " entries so far";
    } else {
        filter += "Archive read";
        if (app->pane.shown) filter += "; " + Grouped(archiveEntries) + " entries in the archive";
    }
    if (app->pane.shown) filter += "; showing " + (app->find.active ? FindStatusText(app) : CurrentNodeText(app));
    // With the folder pane the message says how many are outside the flat list.
    if (st.entriesLeftOut && !app->pane.shown) filter += "; " + Grouped(st.entriesLeftOut) + " entries left out";
    st.message[sizeof st.message - 1] = 0;
    if (st.message[0]) filter += std::string("; ") + st.message;
    SetStatusPart(app->status, 2, filter);
}

void CloseViewer(ViewerApp* app) {
    HostView& v = app->view;
    CloseView(app);
    if (v.frame && IsWindow(v.frame)) DestroyWindow(v.frame);
    v.frame = nullptr;
    app->pane.tree = nullptr;
    app->pane.note = nullptr;
    app->status = nullptr;
    app->header.bar = app->header.control = nullptr;
    app->find.box = app->find.label = nullptr;
}
