// The About box and --version: the project's version and copyright, what the
// viewer does, the licence and the third-party notices, which the build places
// in the viewer's resources.
#include <windows.h>

#include <string>

#include "host/viewer/about_ids.h"
#include "host/viewer/viewer_app.h"

namespace {

// A text resource of the viewer, with its lines ended by CR LF as an edit
// control shows them.
std::string TextResource(HINSTANCE instance, const char* name) {
    HRSRC found = FindResourceA(instance, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (!found) return std::string();
    HGLOBAL loaded = LoadResource(instance, found);
    const char* data = loaded ? (const char*)LockResource(loaded) : nullptr;
    if (!data) return std::string();
    std::string text;
    DWORD size = SizeofResource(instance, found);
    text.reserve(size + size / 16);
    for (DWORD i = 0; i < size; i++) {
        if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) text += '\r';
        text += data[i];
    }
    return text;
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(dialog, GWLP_HINSTANCE);
        SetDlgItemTextA(dialog, IDC_ABOUT_TITLE, (ViewerVersionLine() + "\n" VOVAV_COPYRIGHT_TEXT).c_str());
        std::string text =
            "Shows an archive's entries with the VOVAV display engine.\r\n"
            "Enter or a double click opens an entry; the right mouse button shows the commands.\r\n"
            "The folder tree on the left shows one folder's files at a time; Tab moves between the panes "
            "and Backspace goes to the parent folder.\r\n\r\n";
        text += TextResource(instance, "VIEWER_LICENSE_TEXT");
        text += "\r\n\r\n";
        text += TextResource(instance, "VIEWER_NOTICES_TEXT");
        HWND edit = GetDlgItem(dialog, IDC_ABOUT_TEXT);
        SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);
        SetWindowTextA(edit, text.c_str());
        SetFocus(GetDlgItem(dialog, IDOK));
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        break;
    }
    (void)lParam;
    return FALSE;
}

}  // namespace

std::string ViewerVersionLine() { return "Archive Viewer " VOVAV_VERSION_TEXT; }

void ShowAbout(ViewerApp* app) {
    DialogBoxParamA(app->instance, "VIEWER_ABOUT_DLG", app->view.frame, AboutProc, 0);
}
