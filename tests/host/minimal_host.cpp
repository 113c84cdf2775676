// A minimal host of VOVAV.dll, written from include/vovav and the README's
// "Writing a host" alone: it opens an archive as a document of the kit's chunk
// library, opens a view on its section, feeds it until the section is complete
// and writes the text of every entry, one tab-separated line each, to standard
// output. Usage: minimal_host ARCHIVE. Exit status 0 when something was listed.
#include <windows.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "vovav/kit.h"
#include "vovav/vovav.h"

namespace {

DisplayEngineProc g_proc;
uint8_t* g_record;  // the view's record, HostHeader first
uint32_t g_filter;

HostHeader* Header() { return (HostHeader*)g_record; }

LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return g_proc(msg, wParam, lParam, g_record); }

// Month/day/year with '/', a 24-hour clock with ':', internal archive order.
uint32_t __cdecl GetOption(HostHeader*, uint32_t option, uint32_t, void* buffer) {
    uint8_t* out = (uint8_t*)buffer;
    switch (option) {
    case OPT_ARCSORT: {
        uint32_t order = SORT_INTERNAL;
        memcpy(out, &order, sizeof order);
        break;
    }
    case OPT_ARCACTION: memset(out, 0, 4); break;
    case OPT_INTL:
        memset(out, 0, 32);
        out[2] = '/';
        out[3] = ':';
        break;
    case OPT_PRINTFONT: memset(out, 0, PRINT_FONT_VALUE_SIZE); break;
    default: break;
    }
    return 0;
}

uint32_t __cdecl SetOption(HostHeader*, uint32_t, uint32_t, void*) { return 0; }
uint32_t __cdecl Service(HostHeader*, uint32_t, void*) { return 0; }
uint32_t __cdecl UseOrRelease(HostHeader*, uint32_t) { return 0; }

bool SectionComplete() {
    const uint8_t* info = (const uint8_t*)CHLockSectionInfo(g_filter, 0);
    uint16_t flags = 0;
    if (info) memcpy(&flags, info + SECTION_INFO_FLAGS, sizeof flags);
    CHUnlockSectionInfo(g_filter, 0);
    return (flags & SECTION_FLAG_COMPLETE) != 0;
}

// The engine wants more of the section before it goes on.
uint32_t __cdecl ReadAhead(HostHeader* record) {
    if (CHKitProduce(g_filter, 4) > 0 || SectionComplete()) g_proc(DEM_NEWDATA, 0, 0, record);
    return 0;
}

// Every message of the display window goes to the engine, which does the
// default processing itself; the header names the window from its first message.
LRESULT CALLBACK DisplayProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) Header()->displayWindow = window;
    return Send(msg, wParam, lParam);
}

HWND MakeWindow(const char* className, DWORD style, HWND parent) {
    return CreateWindowExA(0, className, "", style, 0, 0, 640, 480, parent, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

void WriteOut(const char* text, size_t length) {
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)length, &written, nullptr);
}

int Fail(const char* why) {
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), why, (DWORD)strlen(why), &written, nullptr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail("usage: minimal_host ARCHIVE\n");

    // 1. The engine and its entry point.
    HMODULE engine = LoadLibraryA("VOVAV.dll");
    if (!engine) return Fail("VOVAV.dll could not be loaded\n");
    g_proc = (DisplayEngineProc)(void*)GetProcAddress(engine, VOVAV_ENTRY_POINT);
    if (!g_proc) return Fail("VOVAV.dll has no DEProc\n");

    // 2. The record, as large as the engine asks, zero-filled.
    LRESULT size = g_proc(DEM_GETINFO, GETINFO_RECORD_SIZE, 0, nullptr);
    LRESULT headerSize = g_proc(DEM_GETINFO, GETINFO_HEADER_SIZE, 0, nullptr);
    if (headerSize != (LRESULT)HOST_HEADER_SIZE || size < headerSize) return Fail("unexpected record size\n");
    g_record = (uint8_t*)calloc(1, (size_t)size);

    // 3. The document and the header.
    g_filter = CHKitOpenArchive(argv[1]);
    if (!g_filter) return Fail("not an archive the kit reads\n");
    HostHeader* h = Header();
    h->filterHandle = g_filter;
    h->sectionNumber = 0;
    h->fileType = CHKitFileType(g_filter);
    h->hostService = Service;
    h->hostUseObject = UseOrRelease;
    h->hostReleaseObject = UseOrRelease;
    h->readAhead = ReadAhead;
    h->getOption = GetOption;
    h->setOption = SetOption;
    h->linkedRecord = h;
    h->oleCopyContext = g_filter;

    // 4. The windows: a frame, its two scroll windows and the display window.
    WNDCLASSA display = {};
    display.lpfnWndProc = DisplayProc;
    display.hInstance = GetModuleHandleA(nullptr);
    display.lpszClassName = "MinimalHostDisplay";
    RegisterClassA(&display);
    HWND frame = MakeWindow("STATIC", WS_OVERLAPPEDWINDOW, nullptr);
    h->horzScrollWindow = MakeWindow("STATIC", WS_CHILD | WS_HSCROLL, frame);
    h->vertScrollWindow = MakeWindow("STATIC", WS_CHILD | WS_VSCROLL, frame);
    if (!MakeWindow("MinimalHostDisplay", WS_CHILD | WS_VISIBLE, frame)) return Fail("no display window\n");

    // 5. and 6. Open, then feed the engine until the section is complete.
    Send(DEM_OPENDISPLAY);
    while (!SectionComplete()) {
        if (CHKitProduce(g_filter, 16) > 0) Send(DEM_NEWDATA);
    }
    Send(DEM_NEWDATA);

    // 7. Every entry as text.
    Send(DEM_SELECTALL);
    TextRequest request = {};
    request.format = TEXT_FORMAT_PLAIN;
    Send(DEM_RENDERTEXT, 0, (LPARAM)&request);
    bool listed = false;
    if (request.handle) {
        const char* text = (const char*)GlobalLock(request.handle);
        if (text) {
            size_t length = strnlen(text, GlobalSize(request.handle));
            WriteOut(text, length);
            listed = length > 0;
            GlobalUnlock(request.handle);
        }
        GlobalFree(request.handle);
    }

    // 8. Close.
    Send(DEM_CLOSEDISPLAY);
    DestroyWindow(frame);
    free(g_record);
    CHKitDestroyDocument(g_filter);
    FreeLibrary(engine);
    return listed ? 0 : 1;
}
