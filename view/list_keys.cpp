// The list box's key questions (WM_VKEYTOITEM): Tab leaves the view, Enter asks
// for the caret entry to be opened, Left and Right scroll sideways, and Up, Down and Page Down
// report the recorded top line to the host before the list box acts on them.
// Where the list box's own action then moves the list, the new top line is
// reported after it (view/top_line.h).
#include <windows.h>

#include "base/display_record.h"
#include "view/list_keys.h"
#include "view/scrolling.h"

// Answers to the list box: the key is dealt with, or let it do its own action.
enum : int16_t { KEY_HANDLED = -2, KEY_DEFAULT = -1 };

static void SendHorzLine(ArchiveDisplay* rec, WPARAM direction) {
    // The scroll window's handle travels as its low 16 bits only.
    LPARAM scrollWindow = (LPARAM)((uintptr_t)rec->horzScrollCopy & 0xFFFF);
    SendMessageA(rec->host.displayWindow, WM_HSCROLL, direction, scrollWindow);
}

int16_t ListKeyToItem(WPARAM wParam, LPARAM lParam, ArchiveDisplay* rec, bool* openCaretEntry) {
    (void)lParam;
    *openCaretEntry = false;
    switch (LOWORD(wParam)) {
    case VK_TAB:
        // Arriving from the list box by Tab, the display window hands the focus
        // on to its parent.
        rec->extra.tabbingOut = 1;
        SetFocus(rec->host.displayWindow);
        rec->extra.tabbingOut = 0;
        return KEY_HANDLED;
    case VK_RETURN:
        *openCaretEntry = true;
        return KEY_DEFAULT;
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
        ReportVertPos(rec);
        return KEY_DEFAULT;
    case VK_LEFT:
        SendHorzLine(rec, SB_LINELEFT);
        return KEY_HANDLED;
    case VK_RIGHT:
        SendHorzLine(rec, SB_LINERIGHT);
        return KEY_HANDLED;
    default:
        return KEY_DEFAULT;
    }
}
