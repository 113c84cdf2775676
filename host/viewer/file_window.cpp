// The host's side of DEN_VIEWFILE: the engine has extracted an entry to a file
// and describes it; a text file is shown in a window of its own, any other file
// is handed to the program the system has for it.
#include <windows.h>
#include <shellapi.h>
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/viewer/viewer_app.h"

namespace {

const char kFileWindowClass[] = "ArchiveViewerFile";
enum : DWORD { SHOWN_BYTES_MAX = 1u << 20 };

// The parts of the 308-byte file description that the viewer reads.
struct ViewedFile {
    std::string path;
    std::string name;
    uint32_t size;
};

ViewedFile ReadDescription(const uint8_t* request) {
    ViewedFile f;
    const char* path;
    memcpy(&path, request + offsetof(ViewFileRequest, path), sizeof path);
    if (path) f.path.assign(path, strnlen(path, MAX_PATH));
    const char* name = (const char*)request + offsetof(ViewFileRequest, name);
    f.name.assign(name, strnlen(name, sizeof ViewFileRequest::name));
    memcpy(&f.size, request + offsetof(ViewFileRequest, entrySize), sizeof f.size);
    return f;
}

bool ReadHead(const std::string& path, std::string* bytes, bool* cut) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(h, nullptr);
    if (size == INVALID_FILE_SIZE) size = 0;
    *cut = size > SHOWN_BYTES_MAX;
    DWORD want = *cut ? (DWORD)SHOWN_BYTES_MAX : size;
    bytes->resize(want);
    DWORD got = 0;
    bool ok = want == 0 || ReadFile(h, &(*bytes)[0], want, &got, nullptr);
    bytes->resize(got);
    CloseHandle(h);
    return ok;
}

// Text is what holds no NUL byte in its first 8 KB.
bool LooksLikeText(const std::string& bytes) {
    size_t n = bytes.size() < 8192 ? bytes.size() : 8192;
    return memchr(bytes.data(), 0, n) == nullptr;
}

// An edit control wants CR LF line ends.
std::string ForEdit(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 32);
    for (size_t i = 0; i < bytes.size(); i++) {
        char c = bytes[i];
        if (c == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        if (c == 0) c = ' ';
        out += c;
    }
    return out;
}

LRESULT CALLBACK FileWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SIZE: {
        HWND edit = GetWindow(hwnd, GW_CHILD);
        if (edit) MoveWindow(edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    }
    case WM_SETFOCUS: {
        HWND edit = GetWindow(hwnd, GW_CHILD);
        if (edit) SetFocus(edit);
        return 0;
    }
    case WM_DESTROY: {
        HFONT font = (HFONT)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
        if (font) DeleteObject(font);
        return 0;
    }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool ShowTextWindow(ViewerApp* app, const ViewedFile& file, const std::string& text, bool cut) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.hInstance = app->instance;
        wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpfnWndProc = FileWindowProc;
        wc.lpszClassName = kFileWindowClass;
        registered = RegisterClassA(&wc) != 0;
        if (!registered) return false;
    }
    std::string title = file.name + (cut ? " (first megabyte)" : "") + " - Archive Viewer";
    HWND window = CreateWindowExA(0, kFileWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 720, 520, nullptr, nullptr, app->instance, nullptr);
    if (!window) return false;
    HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                    ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                                0, 0, 10, 10, window, nullptr, app->instance, nullptr);
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)font);
    SendMessageA(edit, WM_SETFONT, (WPARAM)font, FALSE);
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    SetWindowTextA(edit, ForEdit(text).c_str());
    RECT r;
    GetClientRect(window, &r);
    MoveWindow(edit, 0, 0, r.right, r.bottom, FALSE);
    ShowWindow(window, SW_SHOWNORMAL);
    return true;
}

}  // namespace

void OnViewFile(ViewerApp* app, const uint8_t* request) {
    uint32_t structSize;
    memcpy(&structSize, request, 4);
    if (structSize < sizeof(ViewFileRequest)) return;
    ViewedFile file = ReadDescription(request);
    app->viewFileNotes++;
    app->lastViewedPath = file.path;
    app->lastViewedName = file.name;
    app->lastViewedSize = file.size;
    // The description holds 32 bits: an entry of 4 GiB or more is as large as
    // the file it was extracted to.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (file.size == 0xFFFFFFFEu && GetFileAttributesExA(file.path.c_str(), GetFileExInfoStandard, &data))
        app->lastViewedSize = ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    if (app->scripted || file.path.empty()) return;

    std::string bytes;
    bool cut = false;
    if (ReadHead(file.path, &bytes, &cut) && LooksLikeText(bytes) && ShowTextWindow(app, file, bytes, cut)) return;
    HINSTANCE shown = ShellExecuteA(app->view.frame, "open", file.path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if ((INT_PTR)shown <= 32)
        Report(app, "No program is known for " + file.name + ". It was extracted to\n" + file.path);
}
