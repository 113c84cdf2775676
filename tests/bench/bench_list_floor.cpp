// The floor of a scripted list under this system: a bare program doing what
// listing N entries through a sorted owner-drawn list box takes at least. It
// makes a hidden window with the same list box as the engine's, adds N lines in
// order (their keys compared in memory), reads each line's item data back,
// writes one text line per entry to stdout and exits; it reads no archive.
//   bench_list_floor.exe N
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

// A sorted, owner-drawn list of fixed-height lines with extended selection, as
// the engine makes it.
const DWORD kListBoxStyle = 0x54000D13;
const int kListBoxId = 23;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMPAREITEM) {
        const COMPAREITEMSTRUCT* c = (const COMPAREITEMSTRUCT*)lParam;
        int32_t a = (int32_t)c->itemData1, b = (int32_t)c->itemData2;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int n = __argc > 1 ? atoi(__argv[1]) : 30000;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = instance;
    wc.lpszClassName = "ListFloor";
    if (!RegisterClassA(&wc)) return 1;
    HWND frame = CreateWindowExA(0, "ListFloor", "", WS_OVERLAPPEDWINDOW, 0, 0, 960, 640, nullptr, nullptr, instance,
                                 nullptr);
    HWND owner = CreateWindowExA(0, "ListFloor", "", WS_CHILD | WS_VISIBLE, 0, 0, 900, 600, frame, nullptr, instance,
                                 nullptr);
    HWND list = CreateWindowExA(0, "LISTBOX", "", kListBoxStyle, 0, 0, 900, 600, owner,
                                (HMENU)(UINT_PTR)kListBoxId, instance, nullptr);
    if (!list) return 1;
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < n; i++) SendMessageA(list, LB_ADDSTRING, 0, i);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    std::string text;
    char line[160];
    for (int i = 0; i < n; i++) {
        int e = (int)SendMessageA(list, LB_GETITEMDATA, (WPARAM)i, 0);
        snprintf(line, sizeof line, "abcdefgh-%05d.txt\t12/25/2026\t11:59 PM\t%d bytes\tDeflated\tdir%03d\r\n", e,
                 9 * (e % 5 + 1), e % 200);
        text += line;
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), (DWORD)text.size(), &written, nullptr);
    DestroyWindow(frame);
    return 0;
}
