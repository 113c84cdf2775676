#include "host/viewer/host_record.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/viewer/elapsed.h"
#include "vovav/protocol.h"

namespace {

std::map<HostHeader*, HostView*>& Views() {
    static std::map<HostHeader*, HostView*> views;
    return views;
}

// How many bytes the engine's buffer holds for each option it reads; options
// the viewer does not know are never written.
size_t OptionSize(uint32_t id) {
    switch (id) {
    case OPT_ARCSORT:
    case OPT_ARCACTION: return 4;
    case OPT_ARCTARGET: return SAVE_TARGET_SIZE;
    case OPT_INTL: return 32;
    case OPT_PRINTFONT: return sizeof(PrintFontValue);
    default: return 0;
    }
}

uint32_t __cdecl GetOptionCallback(HostHeader* h, uint32_t id, uint32_t, void* buffer) {
    HostView* view = ViewOfRecord(h);
    size_t size = OptionSize(id);
    if (!view || !buffer || size == 0) return 0;
    memset(buffer, 0, size);
    auto it = view->options.find(id);
    if (it != view->options.end())
        memcpy(buffer, it->second.data(), it->second.size() < size ? it->second.size() : size);
    return 0;
}

uint32_t __cdecl SetOptionCallback(HostHeader* h, uint32_t id, uint32_t, void* buffer) {
    HostView* view = ViewOfRecord(h);
    size_t size = OptionSize(id);
    if (!view || !buffer || size == 0) return 0;
    view->options[id] = std::vector<uint8_t>((const uint8_t*)buffer, (const uint8_t*)buffer + size);
    return 0;
}

uint32_t __cdecl ReadAheadCallback(HostHeader* h) {
    HostView* view = ViewOfRecord(h);
    if (view) ProduceChunks(view, 4);
    return 0;
}

// Code 2: the print font for the page being printed, made from the option's
// value for that page's device. Code 6: the host's name of the document, for
// copying OLE storages.
uint32_t __cdecl HostServiceCallback(HostHeader* h, uint32_t code, void* buffer) {
    HostView* view = ViewOfRecord(h);
    if (!view || !buffer) return 0;
    if (code == HOST_SERVICE_PRINT_FONT) {
        PrintFontValue value;
        memcpy(&value, buffer, sizeof value);
        value.face[sizeof value.face - 1] = 0;
        HFONT font = MakePrintFont(value, view->printing ? view->printing->dc : nullptr);
        return (uint32_t)(uintptr_t)font;
    }
    if (code == HOST_SERVICE_DOCUMENT_NAME) {
        char* out = (char*)buffer;
        size_t n = view->archivePath.size();
        if (n > 259) n = 259;
        memcpy(out, view->archivePath.data(), n);
        out[n] = 0;
    }
    return 0;
}

// The font that the print font replaced on the page's device, per object.
std::map<uint32_t, HGDIOBJ>& ReplacedFonts() {
    static std::map<uint32_t, HGDIOBJ> fonts;
    return fonts;
}

uint32_t __cdecl UseObjectCallback(HostHeader* h, uint32_t object) {
    HostView* view = ViewOfRecord(h);
    if (!view || !object || !view->printing || !view->printing->dc) return 0;
    ReplacedFonts()[object] = SelectObject(view->printing->dc, (HGDIOBJ)(uintptr_t)object);
    return 0;
}

uint32_t __cdecl ReleaseObjectCallback(HostHeader* h, uint32_t object) {
    HostView* view = ViewOfRecord(h);
    if (!object) return 0;
    auto it = ReplacedFonts().find(object);
    if (it != ReplacedFonts().end()) {
        if (view && view->printing && view->printing->dc) SelectObject(view->printing->dc, it->second);
        ReplacedFonts().erase(it);
    }
    DeleteObject((HGDIOBJ)(uintptr_t)object);
    return 0;
}

// Copies at most max characters; the byte behind them stays 0.
void CopyCut(uint8_t* dest, const char* text, size_t max) {
    size_t n = strnlen(text, max);
    memcpy(dest, text, n);
}

uint16_t SectionFlags(const HostView* view) {
    const uint8_t* info = (const uint8_t*)CHLockSectionInfo(view->filter, 0);
    uint16_t flags = info ? (uint16_t)(info[SECTION_INFO_FLAGS] | (info[SECTION_INFO_FLAGS + 1] << 8)) : 0;
    CHUnlockSectionInfo(view->filter, 0);
    return flags;
}

// A line on stderr with the milliseconds since a moment.
void TimingNote(const char* format, const LARGE_INTEGER& since) {
    char line[128] = "timing: ";
    snprintf(line + 8, sizeof line - 8, format, MillisecondsSince(since));
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, (DWORD)strlen(line), &written, nullptr);
}

}  // namespace

HFONT MakePrintFont(const PrintFontValue& given, HDC dc) {
    PrintFontValue value = given;
    value.face[sizeof value.face - 1] = 0;
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    int tenths = value.tenthsOfPoint > 0 ? value.tenthsOfPoint : 90;
    return CreateFontA(-MulDiv(tenths, dpi, 720), 0, 0, 0, value.weight > 0 ? value.weight : FW_NORMAL, FALSE, FALSE,
                       FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, value.face[0] ? value.face : "Arial");
}

HostView* ViewOfRecord(HostHeader* header) {
    auto it = Views().find(header);
    return it == Views().end() ? nullptr : it->second;
}

bool LoadEngine(HostView* view, std::string* error) {
    view->engine = LoadLibraryA("VOVAV.dll");
    if (!view->engine) {
        *error = "VOVAV.dll could not be loaded.";
        return false;
    }
    view->proc = (DisplayEngineProc)(void*)GetProcAddress(view->engine, VOVAV_ENTRY_POINT);
    if (!view->proc) {
        *error = "VOVAV.dll has no DEProc export.";
        return false;
    }
    return true;
}

bool CreateRecord(HostView* view, std::string* error) {
    LRESULT size = view->proc(DEM_GETINFO, GETINFO_RECORD_SIZE, 0, nullptr);
    LRESULT headerSize = view->proc(DEM_GETINFO, GETINFO_HEADER_SIZE, 0, nullptr);
    if (headerSize != (LRESULT)HOST_HEADER_SIZE || size < headerSize || size > 0x100000) {
        *error = "The engine asks for a view record this viewer does not know.";
        return false;
    }
    view->record = (uint8_t*)calloc(1, (size_t)size);
    if (!view->record) {
        *error = "Out of memory.";
        return false;
    }
    Views()[view->header()] = view;

    HostHeader* h = view->header();
    h->filterHandle = view->filter;
    h->sectionNumber = 0;
    h->fileType = CHKitFileType(view->filter);
    h->hostService = HostServiceCallback;
    h->hostReleaseObject = ReleaseObjectCallback;
    h->hostUseObject = UseObjectCallback;
    h->readAhead = ReadAheadCallback;
    h->getOption = GetOptionCallback;
    h->setOption = SetOptionCallback;
    // The viewer keeps one record per document, so the storage copy asks this one.
    h->linkedRecord = h;
    h->oleCopyContext = view->filter;

    CHKitFilterStatus status;
    CHKitGetStatus(view->filter, &status);
    view->producing = !status.complete;

    if (view->options.find(OPT_ARCSORT) == view->options.end()) SetOptionValue(view, OPT_ARCSORT, SORT_INTERNAL);
    std::vector<uint8_t> intl = LocaleIntlBlock();
    view->options[OPT_INTL] = intl;
    PrintFontValue font = {};
    font.tenthsOfPoint = 90;
    font.weight = FW_NORMAL;
    strcpy(font.face, "Arial");
    view->options[OPT_PRINTFONT] =
        std::vector<uint8_t>((const uint8_t*)&font, (const uint8_t*)&font + sizeof font);
    SetOptionValue(view, OPT_ARCACTION, ARCACTION_NONE);
    return true;
}

void FreeRecord(HostView* view) {
    if (!view->record) return;
    Views().erase(view->header());
    free(view->record);
    view->record = nullptr;
}

LRESULT SendEngine(HostView* view, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!view->proc || !view->record) return 0;
    view->engineDepth++;
    LRESULT result = view->proc(msg, wParam, lParam, view->record);
    view->engineDepth--;
    return result;
}

bool ScrollBarLook::operator==(const ScrollBarLook& o) const {
    return min == o.min && max == o.max && page == o.page && pos == o.pos && enabled == o.enabled &&
           bars == o.bars && memcmp(arrows, o.arrows, sizeof arrows) == 0;
}

namespace {

// Index 0 is the horizontal scroll window, 1 the vertical one.
HWND ScrollWindow(const HostView* view, int k) { return k == 0 ? view->horzScroll : view->vertScroll; }

ScrollBarLook LookOf(HWND window, int k) {
    ScrollBarLook look = {};
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    if (GetScrollInfo(window, k == 0 ? SB_HORZ : SB_VERT, &si)) {
        look.min = si.nMin;
        look.max = si.nMax;
        look.page = (int)si.nPage;
        look.pos = si.nPos;
    }
    look.enabled = IsWindowEnabled(window) != 0;
    look.bars = GetWindowLongA(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL);
    SCROLLBARINFO sbi = {};
    sbi.cbSize = sizeof sbi;
    if (GetScrollBarInfo(window, k == 0 ? OBJID_HSCROLL : OBJID_VSCROLL, &sbi))
        memcpy(look.arrows, sbi.rgstate, sizeof look.arrows);
    return look;
}

}  // namespace

LRESULT SendEngineBarsHeld(HostView* view, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (view->barsHeld++ == 0) {
        // A window that is not shown is left as it is: turning its drawing
        // back on would show it.
        for (int k = 0; k < 2; k++) {
            HWND window = ScrollWindow(view, k);
            view->heldWindows[k] = window && IsWindowVisible(window);
            if (!view->heldWindows[k]) continue;
            view->heldLooks[k] = LookOf(window, k);
            SendMessageA(window, WM_SETREDRAW, FALSE, 0);
        }
    }
    LRESULT result = SendEngine(view, msg, wParam, lParam);
    if (--view->barsHeld == 0) {
        for (int k = 0; k < 2; k++) {
            HWND window = ScrollWindow(view, k);
            if (!view->heldWindows[k]) continue;
            view->heldWindows[k] = false;
            if (!IsWindow(window)) continue;
            SendMessageA(window, WM_SETREDRAW, TRUE, 0);
            if (!(LookOf(window, k) == view->heldLooks[k])) view->barsBehind[k] = true;
        }
    }
    return result;
}

void DrawScrollBars(HostView* view, bool whole) {
    if (view->barsHeld > 0) return;
    for (int k = 0; k < 2; k++) {
        if (!view->barsBehind[k] && !whole) continue;
        view->barsBehind[k] = false;
        HWND window = ScrollWindow(view, k);
        if (window && IsWindowVisible(window)) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    }
}

void SetOptionValue(HostView* view, uint32_t id, uint32_t value) {
    std::vector<uint8_t> bytes(4);
    memcpy(bytes.data(), &value, 4);
    view->options[id] = bytes;
}

uint32_t OptionValue(const HostView* view, uint32_t id) {
    auto it = view->options.find(id);
    if (it == view->options.end() || it->second.size() < 4) return 0;
    uint32_t value;
    memcpy(&value, it->second.data(), 4);
    return value;
}

std::vector<uint8_t> LocaleIntlBlock() {
    std::vector<uint8_t> block(32, 0);
    char text[16];
    block[2] = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, text, sizeof text) > 1 ? (uint8_t)text[0] : '/';
    block[3] = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, text, sizeof text) > 1 ? (uint8_t)text[0] : ':';
    bool twelveHour = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ITIME, text, sizeof text) > 0 && text[0] == '0';
    if (twelveHour) {
        // The engine shows the 12-hour clock exactly when the afternoon text is set.
        if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_S1159, text, sizeof text) > 0) CopyCut(&block[12], text, 7);
        if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_S2359, text, sizeof text) > 0) CopyCut(&block[20], text, 9);
        if (!block[20]) strcpy((char*)&block[20], "PM");
    }
    uint16_t order = 0;
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDATE, text, sizeof text) > 0 && text[0] >= '0' && text[0] <= '2')
        order = (uint16_t)(text[0] - '0');
    block[30] = (uint8_t)order;
    block[31] = (uint8_t)(order >> 8);
    return block;
}

uint32_t ProduceChunks(HostView* view, uint32_t maxChunks) {
    uint32_t made = ProduceQuietly(view, maxChunks);
    TellEngine(view, made);
    // Called inside the engine's own work too, when a paint of the bars may
    // be due: the held message took it.
    DrawScrollBars(view, true);
    return made;
}

uint32_t ProduceQuietly(HostView* view, uint32_t maxChunks) {
    uint32_t made = 0;
    if (view->producing) {
        made = CHKitProduce(view->filter, maxChunks);
        // A step may make no chunk and still read on: a filter works a bounded
        // amount at a time, and a long entry takes many steps. Only the filter
        // knows that it is done, and it says so in its status.
        CHKitFilterStatus after;
        CHKitGetStatus(view->filter, &after);
        if (after.complete) view->producing = false;
    }
    return made;
}

void TellEngine(HostView* view, uint32_t made) {
    bool complete = (SectionFlags(view) & (KIT_SECTION_COMPLETE | KIT_SECTION_END)) != 0;
    if (!complete && !view->producing) {
        // The filter is done without having said so in the section: end it here.
        CHKitSetSectionFlags(view->filter, 0, SectionFlags(view) | KIT_SECTION_COMPLETE);
        complete = true;
    }
    uint32_t pending = CHKitPendingChunks(view->filter, 0);
    bool tell = made > 0 || pending > 0 || (complete && !view->reportedComplete);
    if (tell && view->open) {
        SendEngineBarsHeld(view, DEM_NEWDATA);
        if (view->timing && !view->timedFirstData && made > 0) {
            view->timedFirstData = true;
            TimingNote("first entries sent to the engine after %.1f ms\n", view->started);
        }
        // Chunks that the store could not put in its table yet (the engine had
        // it locked) reach the engine with a later message; when none could be
        // placed outside of any engine call, none ever will be.
        uint32_t left = CHKitPendingChunks(view->filter, 0);
        if (complete && (left == 0 || (left == pending && view->engineDepth == 0))) {
            view->reportedComplete = true;
            if (view->timing) TimingNote("the whole list reached the engine %.1f ms after the view opened\n", view->opened);
        }
    }
}

bool ProductionPending(const HostView* view) { return view->open && (view->producing || !view->reportedComplete); }

void ProduceAll(HostView* view) {
    while (ProductionPending(view)) ProduceChunks(view, 16);
}
