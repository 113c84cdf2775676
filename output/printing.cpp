// Printing the list, or the selected entries, page by page on the host's device.
// The job's place is kept in the host's PrintRange between pages; each page is
// filled from its top with as many whole entries as fit.
#include <windows.h>
#include <string.h>

#include "base/display_record.h"
#include "model/entry_access.h"
#include "model/selection_buffer.h"
#include "output/host_blocks.h"
#include "output/print_layout.h"
#include "output/printing.h"
#include "output/text_line.h"
#include "view/ansi_text.h"
#include "view/field_format.h"
#include "vovav/code_page.h"
#include "vovav/host_libs.h"
#include "vovav/process_code_page.h"
#include "vovav/protocol.h"
#include "vovav/visible_text.h"

enum : uint32_t { LIBRARY_TEXT_ROOM = 80 };
enum : UINT {
    NAME_FLAGS = DT_WORDBREAK | DT_NOPREFIX,
    VALUE_FLAGS = DT_WORDBREAK,
    MEASURE_FLAGS = DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX,
};

static uint8_t* RangeOf(uint8_t* request) { return (uint8_t*)GetBlockPointer(request, PRINT_REQUEST_RANGE); }

static bool EveryEntry(const uint8_t* request) { return GetBlockU32(request, PRINT_REQUEST_SCOPE) != 0; }

uint16_t SetSelectionRange(ArchiveDisplay* rec, uint8_t* request, uint8_t* range) {
    PutBlockU16(range, PRINT_RANGE_COUNT, 0);
    uint16_t count = 0;
    uint32_t* positions = LockSelectedPositions(rec, &count);
    if (!positions) return 0;
    uint16_t first, last;
    SelectionBounds(positions, count, rec->entryCount, &first, &last);
    GlobalUnlock(rec->selectionBuf);
    PutBlockU16(range, PRINT_RANGE_CURRENT, first);
    PutBlockU16(range, PRINT_RANGE_FIRST, first);
    PutBlockU16(range, PRINT_RANGE_LAST, last);
    PutBlockU16(range, PRINT_RANGE_COUNT, count);
    return count;
}

uint16_t SetPrintRange(ArchiveDisplay* rec, uint8_t* request) {
    uint8_t* range = request ? RangeOf(request) : nullptr;
    if (!range) return 0;
    PutBlockU16(range, PRINT_RANGE_STARTED, 1);
    if (!EveryEntry(request)) {
        SetSelectionRange(rec, request, range);
        return 1;
    }
    // Every entry: the whole section first, so that no line arrives later.
    while (!(rec->flags & FLAG_SECTION_COMPLETE) && rec->host.readAhead) {
        rec->host.readAhead(&rec->host);
        if (!ViewIsOpen(rec)) {
            PutBlockU16(range, PRINT_RANGE_COUNT, 0);
            return 1;
        }
    }
    PutBlockU16(range, PRINT_RANGE_CURRENT, 0);
    PutBlockU16(range, PRINT_RANGE_FIRST, 0);
    PutBlockU16(range, PRINT_RANGE_LAST, (uint16_t)(rec->entryCount - 1));
    PutBlockU16(range, PRINT_RANGE_COUNT, rec->entryCount);
    return 1;
}

uint16_t SetPrintFlag(ArchiveDisplay* rec, uint8_t* hostRecord) {
    if (hostRecord) PutBlockU32(hostRecord, PRINT_FLAGS_FIELD, 1);
    return 1;
}

uint16_t NextPrintPosition(ArchiveDisplay* rec, uint8_t* request) {
    uint8_t* range = RangeOf(request);
    uint16_t current = GetBlockU16(range, PRINT_RANGE_CURRENT);
    if (EveryEntry(request)) {
        current = (uint16_t)(current + 1);
    } else {
        // The range's count is host memory: never search past the buffer.
        uint32_t count = GetBlockU16(range, PRINT_RANGE_COUNT);
        uint32_t held = rec->selectionCap / 4;
        if (count > held) count = held;
        const uint32_t* positions = rec->selectionBuf ? (const uint32_t*)GlobalLock(rec->selectionBuf) : nullptr;
        if (!positions) count = 0;
        current = NextSelectedPosition(positions, count, current, GetBlockU16(range, PRINT_RANGE_LAST));
        if (positions) GlobalUnlock(rec->selectionBuf);
    }
    PutBlockU16(range, PRINT_RANGE_CURRENT, current);
    return current;
}

static void DrawAt(HDC dc, const char* text, int32_t left, int32_t top, const RECT& page, UINT flags) {
    RECT r = {left, top, page.right, page.bottom};
    DrawAnsiText(dc, text, -1, &r, flags);
}

static void SetEntryDrawingState(HDC dc) {
    SetTextAlign(dc, 0);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(BLACK_PEN));
}

// The archive's texts of an entry as printed, with their hidden characters
// shown as marks.
struct PrintedTexts {
    char name[VISIBLE_TEXT_SIZE];
    char path[VISIBLE_TEXT_SIZE];
    char text[VISIBLE_TEXT_SIZE];
};

static void ShowPrintedTexts(const EntryFields& f, PrintedTexts* shown) {
    const CodePage cp = ProcessCodePage();
    ShowHiddenCharacters(cp, f.name, shown->name, sizeof shown->name);
    ShowHiddenCharacters(cp, f.path, shown->path, sizeof shown->path);
    ShowHiddenCharacters(cp, f.text, shown->text, sizeof shown->text);
}

// Line 1: name (as shown), date, time, size and code text, each in its
// column. A text too long for its column wraps inside it, at a blank or, for
// a word longer than the column, between characters, rather than running
// over the next column's text; the code text reaches to the page's edge.
struct FirstLine {
    char name[VISIBLE_TEXT_SIZE];
    char date[LIBRARY_TEXT_ROOM + 48];
    char time[LIBRARY_TEXT_ROOM + 48];
    char size[LIBRARY_TEXT_ROOM + 48];
    char code[LIBRARY_TEXT_ROOM + 48];
};

static void ComposeFirstLine(const ArchiveDisplay* rec, const EntryFields& f, const char* name, FirstLine* l) {
    bool reserved = f.hasSize && f.size == SIZE_RESERVED;
    l->name[0] = l->date[0] = l->time[0] = l->size[0] = l->code[0] = 0;
    if (reserved) LOGetString(STR_RESERVED_NAME, l->name, LIBRARY_TEXT_ROOM, 0);
    else strcpy(l->name, name);
    if (f.hasDate) {
        memset(l->date, ' ', sizeof l->date);
        FormatEntryDate(rec->intlSettings, l->date, f.date);
    }
    if (f.hasTime) FormatEntryTime(rec->intlSettings, l->time, f.time);
    if (f.hasSize) {
        if (reserved) LOGetString(STR_RESERVED_SIZE, l->size, LIBRARY_TEXT_ROOM, 0);
        else FormatEntrySize(l->size, f.wholeSize);
    }
    if (f.hasCode) FormatEntryCode(l->code, f.code);
}

// The height line 1 takes, its tallest text measured where it is drawn (one
// line's height when every text fits its column); drawn when draw is set.
static int32_t LayFirstLine(HDC dc, const EntryFields& f, const FirstLine& l, const PrintColumns& c,
                            const PrintMetrics& m, int32_t top, const RECT& page, bool draw) {
    const struct {
        const char* text;
        bool present;
        int32_t left, next;  // the column's left edge and the next column's, 0 for the page's edge
        UINT flags;
    } texts[] = {
        {l.name, true, c.name, c.date, NAME_FLAGS | DT_EDITCONTROL},
        {l.date, f.hasDate, c.date, c.time, VALUE_FLAGS | DT_EDITCONTROL},
        {l.time, f.hasTime, c.time, c.size, VALUE_FLAGS | DT_EDITCONTROL},
        {l.size, f.hasSize, c.size, c.code, VALUE_FLAGS | DT_EDITCONTROL},
        {l.code, true, c.code, 0, VALUE_FLAGS},
    };
    int32_t tallest = m.height;
    for (const auto& t : texts) {
        if (!t.present) continue;
        // An average character's room before the next column, and at least
        // an average character's width; a column that starts beyond the
        // page's edge is left empty, as the page clips it.
        int32_t right = t.next ? t.next - m.aveWidth : page.right;
        const int32_t narrowest = t.left + (m.aveWidth > 0 ? m.aveWidth : 1);
        if (right < narrowest) right = narrowest;
        if (right > page.right) right = page.right;
        RECT r = {t.left, top, right, page.bottom};
        if (r.right <= r.left || !t.text[0]) {
            if (draw) DrawAnsiText(dc, t.text, -1, &r, t.flags);
            continue;
        }
        int32_t height;
        if (draw) {
            height = DrawAnsiText(dc, t.text, -1, &r, t.flags);
        } else {
            DrawAnsiText(dc, t.text, -1, &r, t.flags | DT_CALCRECT);
            height = r.bottom - r.top;
        }
        if (height > tallest) tallest = height;
    }
    return tallest;
}

PrintOutcome PrintEntry(ArchiveDisplay* rec, int32_t* y, uint16_t position, bool freshPage) {
    // A position past the list's end has no line and so no entry.
    LRESULT lines = SendMessageA(rec->listBox, LB_GETCOUNT, 0, 0);
    if (lines <= 0 || position >= (uint32_t)lines) return PRINT_ROOM_LEFT;
    uint16_t entry = (uint16_t)SendMessageA(rec->listBox, LB_GETITEMDATA, position, 0);

    const uint8_t* output = (const uint8_t*)rec->host.outputContext;
    HDC dc = (HDC)(uintptr_t)GetBlockU32(output, OUTPUT_DC);
    RECT page = {GetBlockI32(output, OUTPUT_RECT), GetBlockI32(output, OUTPUT_RECT + 4),
                 GetBlockI32(output, OUTPUT_RECT + 8), GetBlockI32(output, OUTPUT_RECT + 12)};
    int32_t top = PagePosition(*y);

    SetEntryDrawingState(dc);
    TEXTMETRICA tm;
    memset(&tm, 0, sizeof tm);
    GetTextMetricsA(dc, &tm);
    PrintMetrics m = {tm.tmHeight, tm.tmExternalLeading, tm.tmAveCharWidth, tm.tmMaxCharWidth};
    PrintColumns columns = ComputePrintColumns(page.left, m);

    // The fields are copied out, so the lookup is given back at once. An entry
    // that cannot be located prints nothing, and the range moves on.
    EntryLookup lookup;
    uint32_t found = LocateEntry(entry, rec, &lookup);
    bool hasRecord = found && lookup.range.start != lookup.range.end;
    EntryFields f;
    ReadEntryFields(lookup.range, &f);
    ReleaseEntry(rec, &lookup);
    if (!hasRecord) return PRINT_ROOM_LEFT;
    PrintedTexts shown;
    ShowPrintedTexts(f, &shown);

    bool hasPath = f.path[0] != 0;
    bool hasText = f.textLength >= 1 && f.text[0] != 0;
    int32_t step = PrintLineStep(m);
    FirstLine first;
    ComposeFirstLine(rec, f, shown.name, &first);
    const int32_t firstHeight = LayFirstLine(dc, f, first, columns, m, top, page, false);
    const int32_t firstStep = firstHeight - m.height + step;
    int32_t textTop = top + firstStep + (hasPath ? step : 0);

    // Fit test: the whole entry, its free text measured where and as wide as it
    // is drawn, must end above the page's bottom. At the top of a fresh page an
    // entry is printed whatever its height, so the job always moves on.
    int32_t textHeight = 0;
    if (hasText) {
        RECT measure = {columns.indent, textTop, page.right, page.bottom};
        DrawAnsiText(dc, shown.text, -1, &measure, MEASURE_FLAGS);
        textHeight = measure.bottom - measure.top;
    }
    if (!freshPage && EntryBlockBottom(top, m, firstHeight, hasPath, hasText, textHeight) > page.bottom)
        return PRINT_NO_FIT;

    LayFirstLine(dc, f, first, columns, m, top, page, true);
    int32_t advance = firstStep;
    if (hasPath) {
        DrawAt(dc, shown.path, columns.indent, top + advance, page, NAME_FLAGS);
        advance += step;
    }
    if (hasText) {
        RECT r = {columns.indent, top + advance, page.right, page.bottom};
        advance += DrawAnsiText(dc, shown.text, -1, &r, NAME_FLAGS);
    }
    *y += advance;
    return *y > page.bottom ? PRINT_PAGE_FULL : PRINT_ROOM_LEFT;
}

uint16_t PrintPage(ArchiveDisplay* rec, uint8_t* request) {
    uint8_t* range = request ? RangeOf(request) : nullptr;
    if (!range || GetBlockU16(range, PRINT_RANGE_COUNT) == 0) return 0;
    // Without the host's output record there is nothing to print on.
    const uint8_t* output = (const uint8_t*)rec->host.outputContext;
    if (!output || !GetBlockU32(output, OUTPUT_DC)) return 0;

    HostHeader* host = &rec->host;
    uint8_t fontValue[PRINT_FONT_VALUE_SIZE];
    memset(fontValue, 0, sizeof fontValue);
    if (host->getOption) host->getOption(host, OPT_PRINTFONT, 0, fontValue);
    uint32_t font = host->hostService ? host->hostService(host, HOST_SERVICE_PRINT_FONT, fontValue) : 0;
    if (host->hostUseObject) host->hostUseObject(host, font);

    int32_t pageTop = GetBlockU16(request, PRINT_REQUEST_TOP);
    int32_t y = pageTop;
    uint16_t last = GetBlockU16(range, PRINT_RANGE_LAST);
    uint16_t p = GetBlockU16(range, PRINT_RANGE_CURRENT);
    bool remains = p <= last;
    while (remains) {
        PrintOutcome outcome = PrintEntry(rec, &y, p, y == pageTop);
        if (outcome == PRINT_NO_FIT) break;
        uint16_t next = NextPrintPosition(rec, request);
        // Positions only ever go up; a range at the top of the 16-bit scale ends.
        remains = next > p && next <= last;
        p = next;
        if (outcome == PRINT_PAGE_FULL) break;
    }

    if (host->hostReleaseObject) host->hostReleaseObject(host, font);
    return remains ? 1 : 0;
}
