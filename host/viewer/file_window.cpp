// The viewer's own window for an extracted text that no program is known for:
// its first megabyte in a read-only edit control. The extracted copy goes when
// the window closes.
#include <windows.h>
#include <shellapi.h>
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/viewer/viewer_app.h"

namespace {

// Used both to register the class and to recognise its windows in IsTextWindow.
const char kFileWindowClass[] = "ArchiveViewerFile";
enum : DWORD { SHOWN_BYTES_MAX = 1u << 20 };

// Reads at most SHOWN_BYTES_MAX bytes and sets cut when the file has more. Sharing for writing
// lets it open a file that another program holds open for writing.
bool ReadHead(const std::string& path, std::string* bytes, bool* cut) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // The whole size: a file of 4 GiB and a few bytes is not a few bytes long.
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(h, &size)) size.QuadPart = 0;
    *cut = size.QuadPart > (LONGLONG)SHOWN_BYTES_MAX;
    // The narrowing loses nothing, since a size that is not cut is at most 1,048,576. A file of
    // exactly that size is read whole; one byte more sets cut.
    DWORD want = *cut ? (DWORD)SHOWN_BYTES_MAX : (DWORD)size.QuadPart;
    bytes->resize(want);
    DWORD got = 0;
    // An empty file skips the read, as there is no first byte to point at, and counts as read.
    bool ok = want == 0 || ReadFile(h, &(*bytes)[0], want, &got, nullptr);
    // Drops the bytes that were asked for but did not arrive.
    bytes->resize(got);
    CloseHandle(h);
    return ok;
}

// Text is what holds no NUL byte in its first 8 KB.
bool LooksLikeText(const std::string& bytes) {
    // An empty file has no NUL to find and so counts as text.
    size_t n = bytes.size() < 8192 ? bytes.size() : 8192;
    return memchr(bytes.data(), 0, n) == nullptr;
}

// An edit control wants CR LF line ends.
std::string ForEdit(const std::string& bytes) {
    std::string out;
    // Room for one added CR in every 32 bytes; a text with shorter lines just makes the string
    // grow.
    out.reserve(bytes.size() + bytes.size() / 32);
    for (size_t i = 0; i < bytes.size(); i++) {
        char c = bytes[i];
        // Only a LF without a CR before it gets one: "a\nb" becomes "a\r\nb", and "a\r\nb" stays
        // as it is.
        if (c == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        // LooksLikeText checks only the beginning, so a NUL can still turn up further on. It would
        // end the text for SetWindowTextA, hence the space.
        if (c == 0) c = ' ';
        out += c;
    }
    return out;
}

LRESULT CALLBACK FileWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SIZE: {
        // The edit control is the window's only child. There is none yet for messages that come
        // while the window is being created.
        HWND edit = GetWindow(hwnd, GW_CHILD);
        if (edit) MoveWindow(edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    }
    case WM_SETFOCUS: {
        HWND edit = GetWindow(hwnd, GW_CHILD);
        // Hands the focus on, so that the keys scroll and select in the text.
        if (edit) SetFocus(edit);
        return 0;
    }
    case WM_DESTROY: {
        // OpenTextWindow leaves the font in the window's user data, and the window owns it from
        // then on.
        HFONT font = (HFONT)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
        if (font) DeleteObject(font);
        // Finds the extracted copy by this window's handle and deletes it. ReadHead has long
        // closed the file, so the viewer itself does not hold it.
        TempCopyWindowClosed(&App(), hwnd);
        return 0;
    }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND OpenTextWindow(ViewerApp* app, const std::string& name, const std::string& text, bool cut) {
    static bool registered = false;
    // The class is registered with the first window. After a failure the flag stays false and the
    // next call tries again.
    if (!registered) {
        WNDCLASSA wc = {};
        wc.hInstance = app->instance;
        wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpfnWndProc = FileWindowProc;
        wc.lpszClassName = kFileWindowClass;
        registered = RegisterClassA(&wc) != 0;
        if (!registered) return nullptr;
    }
    std::string title = name + (cut ? " (first megabyte)" : "") + " - Archive Viewer";
    HWND window = CreateWindowExA(0, kFileWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 720, 520, nullptr, nullptr, app->instance, nullptr);
    if (!window) return nullptr;
    // The 10 by 10 size is provisional: the control is fitted to the client area below, before the
    // window is shown.
    HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                    ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                                0, 0, 10, 10, window, nullptr, app->instance, nullptr);
    // A negative height asks for characters 13 units high, without the font's internal leading.
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)font);
    SendMessageA(edit, WM_SETFONT, (WPARAM)font, FALSE);
    // Zero stands for the largest limit the control allows, in place of its default.
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    SetWindowTextA(edit, ForEdit(text).c_str());
    RECT r;
    GetClientRect(window, &r);
    MoveWindow(edit, 0, 0, r.right, r.bottom, FALSE);
    ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

}  // namespace

bool IsTextWindow(HWND window) {
    // GetClassNameA cuts a longer name to 31 characters, so kFileWindowClass must stay within that
    // to be matched.
    char cls[32];
    return window && GetClassNameA(window, cls, sizeof cls) && strcmp(cls, kFileWindowClass) == 0;
}

// Null means that the file could not be read, holds binary data or got no window. The file is left
// alone in each case: ShowExtracted then deletes it, or ties it to the window returned.
HWND ShowTextWindow(ViewerApp* app, const std::string& name, const std::string& path) {
    std::string bytes;
    bool cut = false;
    if (!ReadHead(path, &bytes, &cut) || !LooksLikeText(bytes)) return nullptr;
    return OpenTextWindow(app, name, bytes, cut);
}
