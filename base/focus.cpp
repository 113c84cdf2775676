#include <windows.h>

#include "base/display_record.h"
#include "base/focus.h"

// Whether the active window is one the keyboard should be taken from: none, one
// that is gone or hidden, the engine's own progress dialog, or the view's own
// top-level window (whose focus may have gone elsewhere).
static bool KeyboardLost(ArchiveDisplay* rec, HWND top) {
    HWND active = GetActiveWindow();
    if (!active || !IsWindow(active) || !IsWindowVisible(active)) return true;
    return active == top || active == rec->progressDlg;
}

void ReturnFocusToView(ArchiveDisplay* rec) {
    if (!ViewIsOpen(rec) || !rec->listBox || !IsWindow(rec->listBox)) return;
    HWND top = GetAncestor(rec->host.displayWindow, GA_ROOT);
    if (!top || !IsWindowVisible(top) || !KeyboardLost(rec, top)) return;
    // Under a window manager this sets the system's side only: the X input
    // focus follows when the window manager next asks one of the process's
    // windows to take the focus, which hands it to the active window's (the
    // progress dialog outlives its command, hidden, to answer such a request).
    SetForegroundWindow(top);
    if (GetActiveWindow() != top) SetActiveWindow(top);
    if (GetFocus() != rec->listBox) SetFocus(rec->listBox);
}
