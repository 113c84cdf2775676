/* A host of VOVAV.dll written in C (C99) from include/vovav and the README's
   "Writing a host" alone, the same program as minimal_host.cpp: it opens an
   archive as a document of the kit's chunk library, opens a view on its
   section, feeds it until the section is complete and writes the text of every
   entry, one tab-separated line each, to standard output.
   Usage: c_host ARCHIVE. Exit status 0 when something was listed. */
#include <windows.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "vovav/kit.h"
#include "vovav/vovav.h"

static DisplayEngineProc g_proc;
static uint8_t* g_record; /* the view's record, HostHeader first */
static uint32_t g_filter;

static HostHeader* Header(void) { return (HostHeader*)g_record; }

static LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) { return g_proc(msg, wParam, lParam, g_record); }

/* Month/day/year with '/', a 24-hour clock with ':', internal archive order. */
static uint32_t __cdecl GetOption(HostHeader* record, uint32_t option, uint32_t zero, void* buffer) {
    uint8_t* out = (uint8_t*)buffer;
    uint32_t order = SORT_INTERNAL;
    (void)record;
    (void)zero;
    switch (option) {
    case OPT_ARCSORT: memcpy(out, &order, sizeof order); break;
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

static uint32_t __cdecl SetOption(HostHeader* record, uint32_t option, uint32_t zero, void* buffer) {
    (void)record, (void)option, (void)zero, (void)buffer;
    return 0;
}
static uint32_t __cdecl Service(HostHeader* record, uint32_t code, void* buffer) {
    (void)record, (void)code, (void)buffer;
    return 0;
}
static uint32_t __cdecl UseOrRelease(HostHeader* record, uint32_t object) {
    (void)record, (void)object;
    return 0;
}

static int SectionComplete(void) {
    const uint8_t* info = (const uint8_t*)CHLockSectionInfo(g_filter, 0);
    uint16_t flags = 0;
    if (info) memcpy(&flags, info + SECTION_INFO_FLAGS, sizeof flags);
    CHUnlockSectionInfo(g_filter, 0);
    return (flags & SECTION_FLAG_COMPLETE) != 0;
}

/* The engine wants more of the section before it goes on. */
static uint32_t __cdecl ReadAhead(HostHeader* record) {
    if (CHKitProduce(g_filter, 4) > 0 || SectionComplete()) g_proc(DEM_NEWDATA, 0, 0, record);
    return 0;
}

/* Every message of the display window goes to the engine, which does the
   default processing itself; the header names the window from its first message. */
static LRESULT CALLBACK DisplayProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) Header()->displayWindow = window;
    return Send(msg, wParam, lParam);
}

static HWND MakeWindow(const char* className, DWORD style, HWND parent) {
    return CreateWindowExA(0, className, "", style, 0, 0, 640, 480, parent, NULL, GetModuleHandleA(NULL), NULL);
}

static void WriteTo(DWORD which, const char* text, size_t length) {
    DWORD written;
    WriteFile(GetStdHandle(which), text, (DWORD)length, &written, NULL);
}

static int Fail(const char* why) {
    WriteTo(STD_ERROR_HANDLE, why, strlen(why));
    return 1;
}

int main(int argc, char** argv) {
    HMODULE engine;
    LRESULT size, headerSize;
    HostHeader* h;
    WNDCLASSA display;
    HWND frame;
    TextRequest request;
    int listed = 0;

    if (argc != 2) return Fail("usage: c_host ARCHIVE\n");

    /* 1. The engine and its entry point. */
    engine = LoadLibraryA("VOVAV.dll");
    if (!engine) return Fail("VOVAV.dll could not be loaded\n");
    g_proc = (DisplayEngineProc)(void (*)(void))GetProcAddress(engine, VOVAV_ENTRY_POINT);
    if (!g_proc) return Fail("VOVAV.dll has no DEProc\n");

    /* 2. The record, as large as the engine asks, zero-filled. */
    size = g_proc(DEM_GETINFO, GETINFO_RECORD_SIZE, 0, NULL);
    headerSize = g_proc(DEM_GETINFO, GETINFO_HEADER_SIZE, 0, NULL);
    if (headerSize != (LRESULT)HOST_HEADER_SIZE || size < headerSize) return Fail("unexpected record size\n");
    g_record = (uint8_t*)calloc(1, (size_t)size);
    if (!g_record) return Fail("out of memory\n");

    /* 3. The document and the header. */
    g_filter = CHKitOpenArchive(argv[1]);
    if (!g_filter) return Fail("not an archive the kit reads\n");
    h = Header();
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

    /* 4. The windows: a frame, its two scroll windows and the display window. */
    memset(&display, 0, sizeof display);
    display.lpfnWndProc = DisplayProc;
    display.hInstance = GetModuleHandleA(NULL);
    display.lpszClassName = "CHostDisplay";
    RegisterClassA(&display);
    frame = MakeWindow("STATIC", WS_OVERLAPPEDWINDOW, NULL);
    h->horzScrollWindow = MakeWindow("STATIC", WS_CHILD | WS_HSCROLL, frame);
    h->vertScrollWindow = MakeWindow("STATIC", WS_CHILD | WS_VSCROLL, frame);
    if (!MakeWindow("CHostDisplay", WS_CHILD | WS_VISIBLE, frame)) return Fail("no display window\n");

    /* 5. and 6. Open, then feed the engine until the section is complete. */
    Send(DEM_OPENDISPLAY, 0, 0);
    while (!SectionComplete()) {
        if (CHKitProduce(g_filter, 16) > 0) Send(DEM_NEWDATA, 0, 0);
    }
    Send(DEM_NEWDATA, 0, 0);

    /* 7. Every entry as text. */
    Send(DEM_SELECTALL, 0, 0);
    memset(&request, 0, sizeof request);
    request.format = TEXT_FORMAT_PLAIN;
    Send(DEM_RENDERTEXT, 0, (LPARAM)&request);
    if (request.handle) {
        const char* text = (const char*)GlobalLock(request.handle);
        if (text) {
            size_t room = GlobalSize(request.handle);
            const char* end = (const char*)memchr(text, 0, room);
            size_t length = end ? (size_t)(end - text) : room;
            WriteTo(STD_OUTPUT_HANDLE, text, length);
            listed = length > 0;
            GlobalUnlock(request.handle);
        }
        GlobalFree(request.handle);
    }

    /* 8. Close. */
    Send(DEM_CLOSEDISPLAY, 0, 0);
    DestroyWindow(frame);
    free(g_record);
    CHKitDestroyDocument(g_filter);
    FreeLibrary(engine);
    return listed ? 0 : 1;
}
