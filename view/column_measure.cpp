// The widths of the list's columns, measured from the texts they can show: the
// formatters' output with every digit at the font's widest digit, and every
// library text a column can show. A font whose widest character is far wider
// than its digits and letters (one with ideographs linked in) thus gives
// columns as wide as their values, not as wide as that character.
#include <windows.h>
#include <string.h>

#include "base/display_record.h"
#include "view/ansi_text.h"
#include "view/column_measure.h"
#include "view/columns.h"
#include "view/field_format.h"
#include "vovav/host_libs.h"
#include "vovav/protocol.h"

enum : uint32_t {
    MEASURE_TEXT_SIZE = 128,
    // A name's room, in average characters of the bold font.
    NAME_ROOM_CHARS = 32,
    // Columns are this many average characters apart.
    COLUMN_GAP_CHARS = 2,
};

// The size column holds every size of up to 13 digits (short of 10 TB), so
// that entries of 4 GiB and more, whose whole size is shown, fit it too; a
// larger one ends with "..." like any text that does not fit its place.
static const uint64_t WIDEST_MEASURED_SIZE = 9999999999999ull;

static int32_t Extent(HDC dc, const char* text) {
    SIZE size = {0, 0};
    if (!AnsiTextExtent(dc, text, (int)strlen(text), &size)) return 0;
    return size.cx;
}

static char WidestDigit(HDC dc) {
    char widest = '0';
    int32_t widestExtent = -1;
    for (char d = '0'; d <= '9'; d++) {
        const char text[2] = {d, 0};
        int32_t extent = Extent(dc, text);
        if (extent > widestExtent) {
            widest = d;
            widestExtent = extent;
        }
    }
    return widest;
}

static int32_t Larger(int32_t a, int32_t b) { return a > b ? a : b; }

// A formatted value with its digits at their widest.
static int32_t WidestDigitsExtent(HDC dc, char* text, char digit) {
    ReplaceDigits(text, digit);
    return Extent(dc, text);
}

static int32_t LibraryTextExtent(HDC dc, uint32_t number) {
    char text[MEASURE_TEXT_SIZE] = {0};
    LOGetString(number, text, 80, 0);
    text[sizeof text - 1] = 0;
    return Extent(dc, text);
}

void MeasureColumns(ArchiveDisplay* rec, HDC dc) {
    HGDIOBJ old = SelectObject(dc, rec->boldFont);
    TEXTMETRICA bold;
    memset(&bold, 0, sizeof bold);
    GetTextMetricsA(dc, &bold);
    SelectObject(dc, rec->normalFont);

    ColumnExtents e = {};
    const int32_t a = rec->aveCharWidth;
    e.margin = a;
    e.gap = COLUMN_GAP_CHARS * a;
    e.nameRoom = NAME_ROOM_CHARS * (bold.tmAveCharWidth > 0 ? bold.tmAveCharWidth : a);

    const char digit = WidestDigit(dc);
    char text[MEASURE_TEXT_SIZE];
    // Every place of the date and time is a digit, so any value shows the
    // layout; the time once before and once after noon, for both designators.
    memset(text, ' ', sizeof text);
    FormatEntryDate(rec->intlSettings, text, (uint16_t)((20 << 9) | (12 << 5) | 28));
    text[sizeof text - 1] = 0;
    e.date = WidestDigitsExtent(dc, text, digit);
    const uint16_t times[] = {(uint16_t)((10 << 11) | (59 << 5) | 29), (uint16_t)((22 << 11) | (59 << 5) | 29)};
    for (uint16_t t : times) {
        memset(text, 0, sizeof text);
        FormatEntryTime(rec->intlSettings, text, t);
        e.time = Larger(e.time, WidestDigitsExtent(dc, text, digit));
    }
    memset(text, 0, sizeof text);
    FormatEntrySize(text, WIDEST_MEASURED_SIZE);
    e.size = Larger(WidestDigitsExtent(dc, text, digit), LibraryTextExtent(dc, STR_RESERVED_SIZE));
    for (uint32_t n = STR_CODE_0; n <= STR_CODE_OTHER; n++) e.code = Larger(e.code, LibraryTextExtent(dc, n));

    rec->extra.columns = LayOutColumns(e);
    SelectObject(dc, old);
}
