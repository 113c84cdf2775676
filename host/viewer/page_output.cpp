// Pages and pictures: driving the engine's print messages page by page on a
// printer or on page-sized bitmaps, and saving bitmaps as BMP files.
#include <windows.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "host/formats/column_sort.h"
#include "host/viewer/viewer_app.h"
#include "vovav/print_columns.h"
#include "vovav/protocol.h"

namespace {

struct PreviewSink : PageSink {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    std::string dir;
    bool failed = false;
    bool BeginPage(int) override {
        RECT all = {0, 0, PREVIEW_WIDTH, PREVIEW_HEIGHT};
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        return true;
    }
    bool EndPage(int page) override {
        GdiFlush();
        char name[32];
        snprintf(name, sizeof name, "page-%03d.bmp", page);
        std::string path = dir;
        if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
        path += name;
        if (!WriteBitmapFile(dc, bitmap, path)) failed = true;
        return !failed;
    }
};

}  // namespace

namespace {

// Where a page's parts go: the title band at the top (the archive's name, the
// page of the total, the column titles) and the engine's entries below it.
struct PageLayout {
    RECT band;
    RECT body;
    PrintMetrics metrics;
};

HFONT PageFont(ViewerApp* app, HDC dc) {
    PrintFontValue value = {};
    auto it = app->view.options.find(OPT_PRINTFONT);
    if (it != app->view.options.end() && it->second.size() >= sizeof value) memcpy(&value, it->second.data(), sizeof value);
    return MakePrintFont(value, dc);
}

PageLayout LayOutPage(ViewerApp* app, HDC dc, const RECT& printable) {
    PageLayout l;
    HFONT font = PageFont(app, dc);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    l.metrics = PrintMetrics{tm.tmHeight, tm.tmExternalLeading, tm.tmAveCharWidth, tm.tmMaxCharWidth};
    int step = tm.tmHeight + tm.tmExternalLeading;
    // Three lines (name and page, the titles of an entry's first line, the
    // title of its folder line) and a rule half a line below them.
    l.band = printable;
    l.band.bottom = printable.top + 3 * step + step / 2;
    l.body = printable;
    l.body.top = l.band.bottom + step / 2;
    if (l.body.top > l.body.bottom) l.body.top = l.body.bottom;
    return l;
}

void TextAt(HDC dc, int x, int y, const std::string& text, UINT align = TA_LEFT) {
    std::wstring w = WideText(text);
    SetTextAlign(dc, align | TA_TOP | TA_NOUPDATECP);
    TextOutW(dc, x, y, w.c_str(), (int)w.size());
}

void DrawPageBand(ViewerApp* app, HDC dc, const PageLayout& l, int page, int pages, const std::string& partText) {
    HFONT font = PageFont(app, dc);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    int step = l.metrics.height + l.metrics.leading;
    int top = l.band.top;
    TextAt(dc, l.band.left, top, PageTitle(app) + partText);
    std::string number = "page " + std::to_string(page) + (pages > 0 ? " of " + std::to_string(pages) : std::string());
    TextAt(dc, l.band.right, top, number, TA_RIGHT);
    PrintColumns c = ComputePrintColumns(l.band.left, l.metrics);
    const struct {
        int x;
        TitledColumn column;
    } titles[] = {{c.name, TITLE_NAME}, {c.date, TITLE_DATE}, {c.time, TITLE_TIME}, {c.size, TITLE_SIZE},
                  {c.code, TITLE_METHOD}};
    for (const auto& t : titles) TextAt(dc, t.x, top + step, ColumnTitle(t.column));
    TextAt(dc, c.indent, top + 2 * step, std::string(ColumnTitle(TITLE_FOLDER)) + ", comment");
    SelectObject(dc, old);
    DeleteObject(font);
    RECT rule = {l.band.left, l.band.bottom - 1, l.band.right, l.band.bottom};
    if (rule.bottom - rule.top < 1) rule.bottom = rule.top + 1;
    FillRect(dc, &rule, (HBRUSH)GetStockObject(BLACK_BRUSH));
}

// What a page's band adds for a part of the flat list: which part it is, in
// the order printed.
std::string PartText(uint32_t printed, uint32_t parts) {
    if (parts <= 1) return std::string();
    return ", part " + std::to_string(printed + 1) + " of " + std::to_string(parts);
}

// The place of a part of the flat list in the printout: backwards when the
// list's order is reversed.
uint32_t PrintedPart(ViewerApp* app, uint32_t part, uint32_t parts) {
    return (OptionValue(&app->view, OPT_ARCSORT) & SORT_DESCENDING) && part < parts ? parts - 1 - part : part;
}

// Runs fn(part, parts, selectionOnly) on the view as it is, or, for a printout
// of every entry of an archive larger than one list, on each part of the flat
// list in the list's order in turn, every entry of each; false when a part
// could not be shown.
bool ForEachPrintedPart(ViewerApp* app, bool selectionOnly,
                        const std::function<void(uint32_t part, uint32_t parts, bool selectionOnly)>& fn,
                        std::string* error) {
    if (!TakesWholeArchive(app, selectionOnly)) {
        fn(0, 1, selectionOnly);
        return true;
    }
    const uint32_t parts = FlatListParts(app);
    return ForEachFlatPart(app, [&](uint32_t part) { fn(part, parts, false); }, error, true);
}

// Runs the engine's print job over the body of each page; the sink starts and
// ends each page, and the band is drawn on it when pages (the total) is known.
struct JobRun {
    ViewerApp* app;
    HDC dc;
    PageLayout layout;
    bool selectionOnly;
    int total;                       // 0: not known yet (the counting run)
    std::vector<PageStart>* starts;  // filled with each page's start, when given
    int pagesBefore;                 // pages of the parts printed before
    uint32_t part, parts;            // the part of the flat list the view shows, of how many
};

// Answers the pages run; stopped tells whether the sink stopped the job.
int RunJob(const JobRun& job, PageSink* sink, bool* stopped = nullptr) {
    HostView& v = job.app->view;
    OutputRecord output = {};
    output.left = job.layout.body.left;
    output.top = job.layout.body.top;
    output.right = job.layout.body.right;
    output.bottom = job.layout.body.bottom;
    output.dc = job.dc;
    PrintRange range = {};
    PrintRequest request = {};
    request.scope = job.selectionOnly ? 0 : 1;
    request.range = &range;
    const std::string partText = PartText(PrintedPart(job.app, job.part, job.parts), job.parts);

    v.header()->outputContext = &output;
    v.printing = &output;
    SendEngine(&v, DEM_PRINTFLAGS, 0, (LPARAM)&request);
    SendEngine(&v, DEM_PRINTRANGE, 0, (LPARAM)&request);
    int pages = 0;
    if (stopped) *stopped = false;
    if (range.count > 0) {
        for (;;) {
            const int page = job.pagesBefore + pages + 1;
            if (job.starts) job.starts->push_back(PageStart{range, job.part, job.parts});
            if (sink && !sink->BeginPage(page)) {
                if (stopped) *stopped = true;
                break;
            }
            if (sink && job.total > 0) DrawPageBand(job.app, job.dc, job.layout, page, job.total, partText);
            request.top = (uint16_t)job.layout.body.top;
            uint16_t before = range.current;
            LRESULT more = SendEngine(&v, DEM_PRINTPAGE, 0, (LPARAM)&request);
            pages++;
            if (sink && !sink->EndPage(page)) {
                if (stopped) *stopped = true;
                break;
            }
            if (!more) break;
            // A page that moved nothing on would be printed again and again (an
            // entry taller than a whole page): the job ends there.
            if (range.current == before) break;
        }
    }
    v.header()->outputContext = nullptr;
    v.printing = nullptr;
    return pages;
}

}  // namespace

std::wstring WideText(const std::string& text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring w((size_t)(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), &w[0], n);
    return w;
}

std::string PageTitle(const ViewerApp* app) {
    std::string title = app->view.archivePath.empty() ? "Demo archive" : ShownArchiveName(app) + NestingText(app);
    if (app->pane.shown) title += ", " + (app->find.active ? FindStatusText(app) : CurrentNodeText(app));
    return title;
}

int CountPages(ViewerApp* app, HDC dc, const RECT& printable, bool selectionOnly, std::vector<PageStart>* starts,
               std::string* error) {
    // On a memory device like the page's, so that nothing reaches the page itself.
    HDC counting = CreateCompatibleDC(dc);
    if (!counting) {
        *error = "no device to count the pages on could be made";
        return -1;
    }
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 1, 1);
    HGDIOBJ old = bitmap ? SelectObject(counting, bitmap) : nullptr;
    const PageLayout layout = LayOutPage(app, counting, printable);
    int pages = 0;
    bool whole = ForEachPrintedPart(app, selectionOnly,
                                    [&](uint32_t part, uint32_t parts, bool selection) {
                                        JobRun job = {app, counting, layout, selection, 0, starts, pages, part, parts};
                                        pages += RunJob(job, nullptr);
                                    },
                                    error);
    if (old) SelectObject(counting, old);
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(counting);
    return whole ? pages : -1;
}

int PrintPages(ViewerApp* app, HDC dc, const RECT& printable, bool selectionOnly, PageSink* sink, int* counted,
               std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    int total = CountPages(app, dc, printable, selectionOnly, nullptr, error);
    if (counted) *counted = total;
    if (total <= 0) return total;
    const PageLayout layout = LayOutPage(app, dc, printable);
    int printed = 0;
    bool stopped = false;
    bool whole = ForEachPrintedPart(app, selectionOnly,
                                    [&](uint32_t part, uint32_t parts, bool selection) {
                                        if (stopped) return;
                                        JobRun job = {app, dc, layout, selection, total, nullptr, printed, part, parts};
                                        printed += RunJob(job, sink, &stopped);
                                    },
                                    error);
    return whole ? printed : -1;
}

bool DrawPreviewPage(ViewerApp* app, HDC dc, const RECT& printable, const PageStart& start, int page, int pages) {
    HostView& v = app->view;
    PageLayout layout = LayOutPage(app, dc, printable);
    RECT all = {0, 0, PREVIEW_WIDTH, PREVIEW_HEIGHT};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    DrawPageBand(app, dc, layout, page, pages, PartText(PrintedPart(app, start.part, start.parts), start.parts));
    OutputRecord output = {};
    output.left = layout.body.left;
    output.top = layout.body.top;
    output.right = layout.body.right;
    output.bottom = layout.body.bottom;
    output.dc = dc;
    // The page starts where the counting run found it: the job's state lives
    // in the host's range block.
    PrintRange range = start.range;
    PrintRequest request = {};
    request.scope = 1;
    request.range = &range;
    request.top = (uint16_t)layout.body.top;
    v.header()->outputContext = &output;
    v.printing = &output;
    SendEngine(&v, DEM_PRINTPAGE, 0, (LPARAM)&request);
    v.header()->outputContext = nullptr;
    v.printing = nullptr;
    GdiFlush();
    return true;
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

int PrintPreview(ViewerApp* app, const std::string& dir, std::string* error) {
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
    RECT printable = PreviewPrintable();
    int counted = 0;
    int pages = PrintPages(app, dc, printable, false, &sink, &counted, error);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (sink.failed) {
        *error = "a page could not be written to " + dir;
        return -1;
    }
    if (pages < 0) return -1;
    // Each page says "page N of M": the pages printed must be the pages counted.
    if (pages != counted) {
        *error = std::to_string(pages) + " page(s) printed where " + std::to_string(counted) + " were counted";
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
