// Pages and pictures: driving the engine's print messages page by page on a
// printer or on page-sized bitmaps, and saving bitmaps as BMP files.
#include <windows.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "host/viewer/viewer_app.h"
#include "vovav/protocol.h"

namespace {

// Page size of the preview: US Letter in landscape at the screen's 96 pixels per
// inch, with half an inch of margin. Landscape, because the engine places the
// columns of an entry's first line by the font's widest character, and with
// fonts whose widest character is broad the last column would fall off an
// upright page.
enum : int { PREVIEW_WIDTH = 1056, PREVIEW_HEIGHT = 816, PREVIEW_MARGIN = 48 };

struct PreviewSink : PageSink {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    std::string dir;
    int pagesBefore = 0;
    bool failed = false;
    bool BeginPage(int) override {
        RECT all = {0, 0, PREVIEW_WIDTH, PREVIEW_HEIGHT};
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        return true;
    }
    bool EndPage(int page) override {
        GdiFlush();
        char name[32];
        snprintf(name, sizeof name, "page-%03d.bmp", pagesBefore + page);
        std::string path = dir;
        if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
        path += name;
        if (!WriteBitmapFile(dc, bitmap, path)) failed = true;
        return !failed;
    }
};

}  // namespace

int PrintPages(ViewerApp* app, HDC dc, const RECT& printable, bool selectionOnly, PageSink* sink) {
    HostView& v = app->view;
    OutputRecord output = {};
    output.left = printable.left;
    output.top = printable.top;
    output.right = printable.right;
    output.bottom = printable.bottom;
    output.dc = dc;
    PrintRange range = {};
    PrintRequest request = {};
    request.scope = selectionOnly ? 0 : 1;
    request.range = &range;

    v.header()->outputContext = &output;
    v.printing = &output;
    SendEngine(&v, DEM_PRINTFLAGS, 0, (LPARAM)&request);
    SendEngine(&v, DEM_PRINTRANGE, 0, (LPARAM)&request);
    int pages = 0;
    if (range.count > 0) {
        for (;;) {
            if (!sink->BeginPage(pages + 1)) break;
            request.top = (uint16_t)printable.top;
            uint16_t before = range.current;
            LRESULT more = SendEngine(&v, DEM_PRINTPAGE, 0, (LPARAM)&request);
            pages++;
            if (!sink->EndPage(pages) || !more) break;
            // A page that moved nothing on would be printed again and again (an
            // entry taller than a whole page): the job ends there.
            if (range.current == before) break;
        }
    }
    v.header()->outputContext = nullptr;
    v.printing = nullptr;
    return pages;
}

bool WriteBitmapFile(HDC dc, HBITMAP bitmap, const std::string& path) {
    BITMAP bm;
    if (!GetObjectA(bitmap, sizeof bm, &bm)) return false;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = bm.bmWidth;
    info.biHeight = bm.bmHeight;  // bottom-up rows, as a BMP file stores them
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    DWORD stride = ((DWORD)bm.bmWidth * 3 + 3) & ~3u;
    DWORD imageSize = stride * (DWORD)bm.bmHeight;
    std::vector<uint8_t> bits(imageSize);
    if (!GetDIBits(dc, bitmap, 0, (UINT)bm.bmHeight, bits.data(), (BITMAPINFO*)&info, DIB_RGB_COLORS)) return false;

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + imageSize;
    info.biSizeImage = imageSize;
    HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) && written == sizeof file &&
              WriteFile(out, &info, sizeof info, &written, nullptr) && written == sizeof info &&
              WriteFile(out, bits.data(), imageSize, &written, nullptr) && written == imageSize;
    CloseHandle(out);
    if (!ok) DeleteFileA(path.c_str());
    return ok;
}

int PrintPreview(ViewerApp* app, const std::string& dir, std::string* error, int pagesBefore) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, PREVIEW_WIDTH, PREVIEW_HEIGHT);
    ReleaseDC(nullptr, screen);
    if (!dc || !bitmap) {
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
        *error = "no page bitmap could be made";
        return -1;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    PreviewSink sink;
    sink.dc = dc;
    sink.bitmap = bitmap;
    sink.dir = dir;
    sink.pagesBefore = pagesBefore;
    RECT printable = {PREVIEW_MARGIN, PREVIEW_MARGIN, PREVIEW_WIDTH - PREVIEW_MARGIN, PREVIEW_HEIGHT - PREVIEW_MARGIN};
    int pages = PrintPages(app, dc, printable, false, &sink);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (sink.failed) {
        *error = "a page could not be written to " + dir;
        return -1;
    }
    return pages;
}

bool CaptureWindow(HWND window, const std::string& path, std::string* error) {
    RECT r;
    GetWindowRect(window, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    bool ok = false;
    if (dc && bitmap) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        // What the window shows, children included, as the screen has it.
        ok = BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY | CAPTUREBLT) != 0;
        GdiFlush();
        SelectObject(dc, old);
        if (ok) ok = WriteBitmapFile(dc, bitmap, path);
        if (!ok) *error = "the window could not be captured into " + path;
    } else {
        *error = "no bitmap for the window could be made";
    }
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return ok;
}
