// Help > Keyboard Shortcuts: the keys of the window's commands, read from the
// accelerator table with the command's menu text, so that the list is what the
// keys do; then the keys of the list, the find box and the tree.
#include <windows.h>

#include <string>
#include <vector>

#include "host/viewer/resource_ids.h"
#include "host/viewer/viewer_app.h"

namespace {

// Builds the name from the modifier flags in a fixed order, then the key: FCONTROL and FSHIFT with
// 'S' give "Ctrl+Shift+S".
std::string KeyName(const ACCEL& a) {
    std::string name;
    if (a.fVirt & FCONTROL) name += "Ctrl+";
    if (a.fVirt & FSHIFT) name += "Shift+";
    if (a.fVirt & FALT) name += "Alt+";
    switch (a.key) {
    case VK_BACK: return name + "Backspace";
    case VK_RETURN: return name + "Enter";
    case VK_ESCAPE: return name + "Esc";
    case VK_INSERT: return name + "Insert";
    case VK_LEFT: return name + "Left";
    case VK_RIGHT: return name + "Right";
    }
    // The function keys have consecutive codes from VK_F1 (0x70), so 0x74 gives 0x74 - 0x70 + 1 =
    // 5, "F5".
    if (a.key >= VK_F1 && a.key <= VK_F12) return name + "F" + std::to_string(a.key - VK_F1 + 1);
    // The virtual-key codes of letters and digits equal their ASCII codes, so the cast gives the
    // character; a key without that match needs a case above.
    return name + std::string(1, (char)a.key);
}

// A menu item's text without its "&" marks and the key after its tab.
bool MenuText(HMENU menu, UINT id, std::string* text) {
    char buffer[128];
    // Zero means no such item or one without text; *text is then left untouched.
    if (GetMenuStringA(menu, id, buffer, sizeof buffer, MF_BYCOMMAND) <= 0) return false;
    std::string t;
    // "&Open...\tCtrl+O" becomes "Open..." here, and "Open" once the trailing dots and spaces are
    // dropped.
    for (const char* p = buffer; *p && *p != '\t'; p++)
        if (*p != '&') t += *p;
    while (!t.empty() && (t.back() == '.' || t.back() == ' ')) t.pop_back();
    *text = t;
    return true;
}

// Fixed text, so a change to how these keys behave has to be repeated here. The tab parts key from
// effect, as in the lines KeyboardShortcutsText builds.
const char kListKeys[] =
    "In the list:\r\n"
    "Up, Down, Page Up, Page Down, Home, End\tmove the caret line\r\n"
    "Shift with those keys\tselect the lines on the way\r\n"
    "Ctrl with a click\tselect or deselect one line\r\n"
    "Enter, a double click\topen the entry\r\n"
    "Right mouse button\tthe entry's commands\r\n"
    "Left, Right\tscroll the columns\r\n"
    "A click on a column's title\tsort by it; again: reverse\r\n"
    "\r\n"
    "In the find box:\r\n"
    "Typing\tshows every file whose path holds the text\r\n"
    "Enter\tto the results\r\n"
    "Esc\tback to the folder shown before\r\n"
    "\r\n"
    "Elsewhere:\r\n"
    "Tab\tbetween the folder tree and the list\r\n"
    "Esc in an entry's text window\tcloses it\r\n"
    "Page Up, Page Down, +, - in the print preview\tpages and zoom\r\n";

}  // namespace

std::string KeyboardShortcutsText(const ViewerApp* app) {
    std::string text = "Commands:\r\n";
    HMENU menu = GetMenu(app->view.frame);
    // With a null buffer the call only counts the entries; without a table n stays 0 and just the
    // fixed text follows the heading.
    int n = app->accelerators ? CopyAcceleratorTableA(app->accelerators, nullptr, 0) : 0;
    std::vector<ACCEL> keys((size_t)(n > 0 ? n : 0));
    if (n > 0) CopyAcceleratorTableA(app->accelerators, keys.data(), n);
    for (const ACCEL& a : keys) {
        std::string what;
        // A key whose command has no menu item has no description to show and is left out.
        if (!MenuText(menu, a.cmd, &what)) continue;
        text += KeyName(a) + "\t" + what + "\r\n";
    }
    return text + "\r\n" + kListKeys;
}

void ShowKeyboardShortcuts(ViewerApp* app) {
    std::string text = KeyboardShortcutsText(app);
    // A scripted run gets the same text on standard output instead of a dialog.
    if (app->scripted) {
        WriteStdout(text);
        return;
    }
    ShowTextDialog(app, "Keyboard Shortcuts", text);
}
