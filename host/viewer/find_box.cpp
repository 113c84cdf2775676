// Find in the whole archive: the box at the top of the window (Ctrl+F goes to
// it) shows, as one types, every file of the archive whose path holds the text,
// in a results view that works like a folder's: sorted, saved, opened, copied
// and printed as usual. Esc, or emptying the box, goes back to the folder shown
// before.
#include <windows.h>
#include <commctrl.h>

#include "host/viewer/viewer_app.h"

namespace {

enum : int { FIND_BOX_ID = 42, FIND_BOX_WIDTH = 320, FIND_LABEL_WIDTH = 120, FIND_MARGIN = 4 };
// Typing waits this long for the next key before it looks.
enum : UINT { FIND_DELAY_MS = 250 };

std::string BoxText(HWND box) {
    int n = GetWindowTextLengthA(box);
    std::string text((size_t)(n > 0 ? n : 0), '\0');
    // The count includes the terminating NUL, which lands on the one the string already keeps
    // behind its last character.
    if (n > 0) GetWindowTextA(box, &text[0], n + 1);
    return text;
}

// Setting the text makes the edit control report a change just as typing does. While quiet is set,
// OnFindBoxChange ignores it and no search is started.
void SetBoxQuietly(ViewerApp* app, const char* text) {
    app->find.quiet = true;
    SetWindowTextA(app->find.box, text);
    app->find.quiet = false;
}

}  // namespace

bool CreateFindBox(ViewerApp* app) {
    FindState& f = app->find;
    f.label = CreateWindowExA(0, "STATIC", "Find in archive:", WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE, 0, 0,
                              10, 10, app->view.frame, nullptr, app->instance, nullptr);
    f.box = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                            10, 10, app->view.frame, (HMENU)(INT_PTR)FIND_BOX_ID, app->instance, nullptr);
    if (!f.label || !f.box) return false;
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    SendMessageA(f.label, WM_SETFONT, (WPARAM)font, FALSE);
    SendMessageA(f.box, WM_SETFONT, (WPARAM)font, FALSE);
    // A hint in the empty box, where the system draws one.
    SendMessageA(f.box, EM_SETCUEBANNER, FALSE, (LPARAM)L"part of a name or path (Ctrl+F)");
    TEXTMETRICA tm = {};
    HDC dc = GetDC(f.box);
    // Text metrics describe the font selected into the device context, so the box's font goes in
    // first and the old one back before the release.
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(f.box, dc);
    // The height of the whole strip: a font 13 pixels high gives 13 + 10 + 8 = 31, of which
    // PlaceFindBox leaves 23 for the box.
    f.height = tm.tmHeight + 10 + 2 * FIND_MARGIN;
    return true;
}

// Returns the height the strip takes from the top of the window, 0 when there is no box.
int PlaceFindBox(ViewerApp* app, int width) {
    FindState& f = app->find;
    if (!f.box) return 0;
    int h = f.height - 2 * FIND_MARGIN;
    MoveWindow(f.label, FIND_MARGIN, FIND_MARGIN, FIND_LABEL_WIDTH, h, TRUE);
    // The box starts at 128 and ends at least 8 pixels before the right edge. A width of 800 would
    // leave 664 and is held to 320, 300 leaves 164, and 100 would give -36 and is raised to 0.
    int boxWidth = width - FIND_LABEL_WIDTH - 4 * FIND_MARGIN;
    if (boxWidth > FIND_BOX_WIDTH) boxWidth = FIND_BOX_WIDTH;
    if (boxWidth < 0) boxWidth = 0;
    MoveWindow(f.box, FIND_LABEL_WIDTH + 2 * FIND_MARGIN, FIND_MARGIN, boxWidth, h, TRUE);
    return f.height;
}

void FocusFindBox(ViewerApp* app) {
    if (!app->find.box) return;
    SetFocus(app->find.box);
    // Selects all of the text, so that typing replaces the last search.
    SendMessageA(app->find.box, EM_SETSEL, 0, -1);
}

void OnFindBoxChange(ViewerApp* app) {
    if (app->find.quiet) return;
    // Setting a timer that is already running starts its wait afresh, so a quick run of keys leads
    // to one search, after the last of them.
    SetTimer(app->view.frame, FIND_TIMER, FIND_DELAY_MS, nullptr);
}

bool RunFind(ViewerApp* app, const std::string& text, std::string* error) {
    // A window timer repeats until it is killed, and after Enter one may still be waiting to run
    // the same search again.
    KillTimer(app->view.frame, FIND_TIMER);
    if (text.empty()) {
        EndFind(app);
        return true;
    }
    // The same text over an open view has nothing to change; without an open view the search is
    // made again.
    if (app->find.active && text == app->find.text && app->view.open) return true;
    if (app->view.engineDepth > 0) {
        *error = "The archive can be searched once the current command has ended.";
        return false;
    }
    // Opened before any state changes: if it fails, the find state still describes the view on the
    // screen.
    uint32_t document = CHKitOpenSearch(app->archive, text.c_str());
    if (!document) {
        *error = "Only an archive's files can be searched; this document has no folders.";
        return false;
    }
    app->find.active = true;
    app->find.text = text;
    // The text may come from elsewhere than the box. Setting it only when it differs keeps the
    // caret in place while someone types.
    if (BoxText(app->find.box) != text) SetBoxQuietly(app, text.c_str());
    // The results belong to no folder, so none stays marked. pane.current is not touched here, and
    // EndFind uses it to go back.
    UnmarkFolderTree(app);
    return ShowDocument(app, document, error);
}

void UnmarkFolderTree(ViewerApp* app) {
    if (!app->pane.tree) return;
    // Raised around the messages because the tree sends its selection notices while they are being
    // handled.
    app->pane.selecting = true;
    // Has to be asked for before the selection is cleared, which leaves no caret item to find.
    HTREEITEM marked = (HTREEITEM)SendMessageA(app->pane.tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    SendMessageA(app->pane.tree, TVM_SELECTITEM, TVGN_CARET, 0);
    if (marked) {
        TVITEMA item = {};
        item.mask = TVIF_STATE;
        item.hItem = marked;
        // With this bit in the mask and a state of 0, the message takes the highlight off the
        // item.
        item.stateMask = TVIS_SELECTED;
        SendMessageA(app->pane.tree, TVM_SETITEMA, 0, (LPARAM)&item);
    }
    app->pane.selecting = false;
}

void OnFindTimer(ViewerApp* app) {
    std::string error;
    if (!RunFind(app, BoxText(app->find.box), &error)) Report(app, error, MB_ICONSTOP);
}

// Only resets the find state and the box; the view stays as it is. EndFind is the one that brings
// the folder back.
void LeaveFind(ViewerApp* app) {
    KillTimer(app->view.frame, FIND_TIMER);
    app->find.active = false;
    app->find.text.clear();
    if (app->find.box && !BoxText(app->find.box).empty()) SetBoxQuietly(app, "");
}

void EndFind(ViewerApp* app) {
    // No results are shown, so there is only unsearched typing and its timer to clear away.
    if (!app->find.active) {
        LeaveFind(app);
        return;
    }
    std::string error;
    if (!SelectNode(app, app->pane.current, &error, true)) Report(app, error, MB_ICONSTOP);
}

// True means that the key has been dealt with here. Other keys, and messages for other windows,
// are left to the caller.
bool FindBoxKey(ViewerApp* app, const MSG* m) {
    if (m->hwnd != app->find.box || m->message != WM_KEYDOWN) return false;
    switch (m->wParam) {
    case VK_RETURN: {
        std::string error;
        if (!RunFind(app, BoxText(app->find.box), &error)) Report(app, error, MB_ICONSTOP);
        else if (app->find.active && app->view.display) SetFocus(app->view.display);
        return true;
    }
    case VK_ESCAPE:
        EndFind(app);
        if (app->view.display) SetFocus(app->view.display);
        return true;
    case VK_TAB:
        if (app->view.display) SetFocus(app->view.display);
        return true;
    }
    return false;
}

std::string FindStatusText(const ViewerApp* app) {
    int count = (int)SendMessageA(EngineListBox(app), LB_GETCOUNT, 0, 0);
    std::string text = "files whose path holds \"" + app->find.text + "\"";
    // The list stops at 32,767 lines, the largest signed 16-bit number, so a count that reaches it
    // is taken as cut short; 32,766 gets no note.
    if (count >= 32767) text += " (the first 32,767)";
    return text;
}
