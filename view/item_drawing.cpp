// Measuring and drawing the owner-drawn lines of the list box: one entry per
// line, its fields formatted and drawn at the column positions.
#include <windows.h>
#include <string.h>

#include "base/display_record.h"
#include "model/entry_access.h"
#include "model/entry_fields.h"
#include "view/ansi_text.h"
#include "view/columns.h"
#include "view/field_format.h"
#include "view/item_drawing.h"
#include "view/scrolling.h"
#include "vovav/code_page.h"
#include "vovav/host_libs.h"
#include "vovav/process_code_page.h"
#include "vovav/protocol.h"
#include "vovav/visible_text.h"

enum : uint32_t {
    SHORT_TEXT_SIZE = 80,
    // Room for what the date and time formatters write, with some to spare.
    VALUE_TEXT_SIZE = 128,
};

// Every text stays on its own line: one that does not fit its place ends
// with "..." instead of breaking onto a second line below the row.
static const UINT ONE_LINE = DT_SINGLELINE | DT_END_ELLIPSIS;
static const UINT NAME_FLAGS = ONE_LINE | DT_NOPREFIX;
static const UINT FIELD_FLAGS = ONE_LINE;
static const UINT FREE_TEXT_FLAGS = ONE_LINE | DT_NOPREFIX;

void MeasureListItem(ArchiveDisplay* rec, MEASUREITEMSTRUCT* measure) {
    if (!measure || measure->CtlType != ODT_LISTBOX || measure->itemID >= rec->entryCount) return;
    const uint16_t* metrics = rec->itemMetrics ? (const uint16_t*)GlobalLock(rec->itemMetrics) : nullptr;
    if (!metrics) return;
    measure->itemHeight = (UINT)(int32_t)(int16_t)metrics[0];
    measure->itemWidth = (UINT)(int32_t)(int16_t)metrics[1];
    GlobalUnlock(rec->itemMetrics);
}

// A column's left edge as shown: shifted left by the horizontal scroll offset.
static int32_t ShownLeft(const ArchiveDisplay* rec, ListColumn column) {
    return (int32_t)rec->extra.columns.left[column] - rec->horzOffset;
}

// Draws a text in [left, right) of the line (shown coordinates).
static void DrawAt(HDC dc, RECT* r, int32_t left, int32_t right, const char* text, UINT flags) {
    r->left = left;
    r->right = right;
    DrawAnsiText(dc, text, (int)strlen(text), r, flags);
}

// A fixed column's text, in its place.
static void DrawColumn(ArchiveDisplay* rec, HDC dc, RECT* r, ListColumn column, const char* text, UINT flags) {
    DrawAt(dc, r, ShownLeft(rec, column), ColumnRight(rec->extra.columns, column) - rec->horzOffset, text, flags);
}

// A text of the archive (name, path, free text) drawn with its hidden
// characters shown as marks; width (when asked) receives the width of the
// text as drawn.
static void DrawArchiveText(HDC dc, RECT* r, int32_t left, int32_t right, const char* text, UINT flags,
                            int32_t* width = nullptr) {
    char shown[VISIBLE_TEXT_SIZE];
    size_t length = ShowHiddenCharacters(ProcessCodePage(), text, shown, sizeof shown);
    DrawAt(dc, r, left, right, shown, flags);
    if (!width) return;
    SIZE extent = {0, 0};
    AnsiTextExtent(dc, shown, (int)length, &extent);
    *width = extent.cx;
}

// Draws the seven columns of one line and widens the list's horizontal extent
// to the right edge of its last text.
static void DrawEntryLine(ArchiveDisplay* rec, const DRAWITEMSTRUCT* draw, const EntryFields& f) {
    HDC dc = draw->hDC;
    char shortText[SHORT_TEXT_SIZE];
    char valueText[VALUE_TEXT_SIZE];
    const ColumnLayout& columns = rec->extra.columns;
    const int32_t h = rec->horzOffset;
    // The path and the free text may reach to the limit of the 16-bit extent.
    const int32_t openRight = LINE_RIGHT_LIMIT - h;

    RECT r = draw->rcItem;
    const uint16_t a = rec->aveCharWidth;
    const bool reserved = f.hasSize && f.size == SIZE_RESERVED;

    // Name, in bold; a reserved entry (size 0xFFFFFFFF) shows the library's text.
    SelectObject(dc, rec->boldFont);
    if (reserved) {
        LOGetString(STR_RESERVED_NAME, shortText, SHORT_TEXT_SIZE, 0);
        DrawColumn(rec, dc, &r, COLUMN_NAME, shortText, NAME_FLAGS);
    } else {
        DrawArchiveText(dc, &r, ShownLeft(rec, COLUMN_NAME), ColumnRight(columns, COLUMN_NAME) - h, f.name,
                        NAME_FLAGS);
    }

    SelectObject(dc, rec->normalFont);

    // A date or time of 0 is not shown.
    if (f.hasDate && f.date != 0) {
        // The date formatter leaves the digit places of an unknown date order
        // as they were: blanks then, as in the clipboard text.
        memset(valueText, ' ', sizeof valueText);
        FormatEntryDate(rec->intlSettings, valueText, f.date);
        DrawColumn(rec, dc, &r, COLUMN_DATE, valueText, FIELD_FLAGS);
    }
    if (f.hasTime && f.time != 0) {
        FormatEntryTime(rec->intlSettings, valueText, f.time);
        DrawColumn(rec, dc, &r, COLUMN_TIME, valueText, FIELD_FLAGS);
    }
    if (f.hasSize) {
        if (reserved) LOGetString(STR_RESERVED_SIZE, shortText, SHORT_TEXT_SIZE, 0);
        else FormatEntrySize(shortText, f.wholeSize);
        DrawColumn(rec, dc, &r, COLUMN_SIZE, shortText, FIELD_FLAGS);
    }
    if (f.hasCode) FormatEntryCode(shortText, f.code);
    else shortText[0] = 0;
    DrawColumn(rec, dc, &r, COLUMN_CODE, shortText, FIELD_FLAGS);

    // The path (its '/' shown as '\'); the free text follows it. The line
    // reaches to the end of the last of them, or to the end of the fixed
    // columns, with an average character to spare.
    int32_t lineRight = ColumnRight(columns, COLUMN_CODE) - h;
    int32_t textLeft = ShownLeft(rec, COLUMN_PATH);
    if (f.path[0] != 0) {
        int32_t width = 0;
        DrawArchiveText(dc, &r, textLeft, openRight, f.path, FREE_TEXT_FLAGS, &width);
        lineRight = textLeft + width;
        textLeft = TextColumnLeft((int16_t)textLeft, (int16_t)width, a);
    }
    if (f.text[0] != 0) {
        int32_t width = 0;
        DrawArchiveText(dc, &r, textLeft, openRight, f.text, FREE_TEXT_FLAGS, &width);
        lineRight = textLeft + width;
    }
    int16_t grown = GrownExtent(rec->widestLine, lineRight + h + a);
    if (grown != rec->widestLine) {
        rec->widestLine = grown;
        SetHorzRange(rec);
    }
}

static void DrawLineBody(ArchiveDisplay* rec, const DRAWITEMSTRUCT* draw, const EntryFields& fields) {
    HDC dc = draw->hDC;
    bool selected = (draw->itemState & ODS_SELECTED) != 0;
    SetBkColor(dc, selected ? RGB(0, 0, 0) : RGB(255, 255, 255));
    SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    HBRUSH brush = (HBRUSH)GetStockObject(selected ? BLACK_BRUSH : WHITE_BRUSH);
    SelectObject(dc, brush);
    FillRect(dc, &draw->rcItem, brush);
    DrawEntryLine(rec, draw, fields);
}

void DrawListItem(ArchiveDisplay* rec, const DRAWITEMSTRUCT* draw) {
    // Item numbers are unsigned, so the caret request of an empty list (-1)
    // lies beyond every line.
    if (!draw || draw->CtlType != ODT_LISTBOX || draw->itemID > rec->entryCount) return;
    HDC dc = draw->hDC;
    if (draw->itemAction == ODA_FOCUS) {
        DrawFocusRect(dc, &draw->rcItem);
        return;
    }
    if (draw->itemAction != ODA_DRAWENTIRE && draw->itemAction != ODA_SELECT) return;

    HGDIOBJ oldFont = GetCurrentObject(dc, OBJ_FONT);
    HGDIOBJ oldBrush = GetCurrentObject(dc, OBJ_BRUSH);
    // A line whose entry cannot be located, and the place just behind the last
    // line, which carries no entry, keep just their background: an empty range
    // reads as a record without fields, so nothing of another entry or of an
    // earlier lookup shows.
    EntryFields fields;
    if (draw->itemID < rec->entryCount) {
        uint16_t entry = (uint16_t)SendMessageA(rec->listBox, LB_GETITEMDATA, draw->itemID, 0);
        EntryLookup lookup;
        LocateEntry(entry, rec, &lookup);
        ReadEntryFields(lookup.range, &fields);
        DrawLineBody(rec, draw, fields);
        ReleaseEntry(rec, &lookup);
    } else {
        EntryRange none = {nullptr, nullptr, nullptr};
        ReadEntryFields(none, &fields);
        DrawLineBody(rec, draw, fields);
    }
    // Leave the caller's font and brush in its DC, so that ours can be deleted
    // at close without being selected anywhere.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
}
