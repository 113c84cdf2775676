// Measuring and drawing the owner-drawn lines of the list box: one entry per
// line, its fields formatted and drawn at the column positions.
#include <windows.h>
#include <string.h>

#include "engine/display_record.h"
#include "model/entry_access.h"
#include "view/ansi_text.h"
#include "view/columns.h"
#include "view/field_format.h"
#include "view/item_drawing.h"
#include "view/scrolling.h"
#include "vovav/host_libs.h"
#include "vovav/protocol.h"

enum : uint32_t {
    SHORT_TEXT_SIZE = 80,
    // A field holds at most 255 bytes behind its header.
    FIELD_MAX_BYTES = 255,
};

static const UINT NAME_FLAGS = DT_WORDBREAK | DT_NOPREFIX;
static const UINT FIELD_FLAGS = DT_WORDBREAK;
static const UINT FREE_TEXT_FLAGS = DT_WORDBREAK | DT_NOPREFIX;

void MeasureListItem(ArchiveDisplay* rec, MEASUREITEMSTRUCT* measure) {
    if (!measure || measure->CtlType != ODT_LISTBOX || measure->itemID >= rec->entryCount) return;
    const uint16_t* metrics = rec->itemMetrics ? (const uint16_t*)GlobalLock(rec->itemMetrics) : nullptr;
    if (!metrics) return;
    measure->itemHeight = (UINT)(int32_t)(int16_t)metrics[0];
    measure->itemWidth = (UINT)(int32_t)(int16_t)metrics[1];
    GlobalUnlock(rec->itemMetrics);
}

// A column's left edge as shown: shifted left by the horizontal scroll offset.
static int16_t ShownLeft(const ArchiveDisplay* rec, ListColumn column) {
    return (int16_t)(ColumnLeft(column, rec->maxCharWidth, rec->aveCharWidth) - rec->horzOffset);
}

// Copies one field, terminated when asked, into a buffer emptied first, so that
// a short or missing field never shows bytes of an earlier read.
static int16_t ReadField(const EntryRange& range, uint8_t* dest, size_t destSize, uint8_t tag, uint32_t terminate) {
    memset(dest, 0, destSize);
    return GetEntryField(range, dest, tag, terminate);
}

static void DrawAt(HDC dc, RECT* r, int32_t left, const char* text, UINT flags) {
    r->left = left;
    DrawAnsiText(dc, text, (int)strlen(text), r, flags);
}

static void SlashesToBackslashes(char* text) {
    for (; *text; text++)
        if (*text == '/') *text = '\\';
}

// Draws the seven columns of one line.
static void DrawEntryLine(ArchiveDisplay* rec, const DRAWITEMSTRUCT* draw, uint8_t* fieldBuffer,
                          const EntryRange& range) {
    HDC dc = draw->hDC;
    char* fieldText = (char*)fieldBuffer;
    char shortText[SHORT_TEXT_SIZE];
    // Raw numeric fields go through a buffer that holds any field, whatever
    // length the record claims; only their first bytes are read.
    uint8_t raw[FIELD_MAX_BYTES + 1];

    RECT r = draw->rcItem;
    r.right = DrawRightEdge(r.right);
    if (r.right > rec->widestLine) {
        rec->widestLine = (int16_t)(r.right > 0x7FFF ? 0x7FFF : r.right);
        SetHorzRange(rec);
    }

    const uint16_t a = rec->aveCharWidth;

    // Name, in bold; a reserved entry (size 0xFFFFFFFF) shows the library's text.
    SelectObject(dc, rec->boldFont);
    ReadField(range, fieldBuffer, FIELD_BUFFER_SIZE, ARCF_NAME, 1);
    int16_t nameLeft = ShownLeft(rec, COLUMN_NAME);
    bool hasSize = ReadField(range, raw, sizeof raw, ARCF_SIZE, 0) != 0;
    uint32_t size = ReadU32(raw);
    if (hasSize && size == SIZE_RESERVED) {
        LOGetString(STR_RESERVED_NAME, shortText, SHORT_TEXT_SIZE, 0);
        DrawAt(dc, &r, nameLeft, shortText, NAME_FLAGS);
    } else {
        DrawAt(dc, &r, nameLeft, fieldText, NAME_FLAGS);
    }

    SelectObject(dc, rec->normalFont);

    if (ReadField(range, raw, sizeof raw, ARCF_DATE, 0) != 0 && ReadU16(raw) != 0) {
        FormatEntryDate(rec->intlSettings, fieldText, ReadU16(raw));
        DrawAt(dc, &r, ShownLeft(rec, COLUMN_DATE), fieldText, FIELD_FLAGS);
    }
    if (ReadField(range, raw, sizeof raw, ARCF_TIME, 0) != 0 && ReadU16(raw) != 0) {
        FormatEntryTime(rec->intlSettings, fieldText, ReadU16(raw));
        DrawAt(dc, &r, ShownLeft(rec, COLUMN_TIME), fieldText, FIELD_FLAGS);
    }
    if (hasSize) {
        if (size == SIZE_RESERVED) LOGetString(STR_RESERVED_SIZE, shortText, SHORT_TEXT_SIZE, 0);
        else FormatEntrySize(shortText, size);
        DrawAt(dc, &r, ShownLeft(rec, COLUMN_SIZE), shortText, FIELD_FLAGS);
    }
    if (ReadField(range, raw, sizeof raw, ARCF_CODE, 0) != 0) FormatEntryCode(shortText, ReadU16(raw));
    else shortText[0] = 0;
    DrawAt(dc, &r, ShownLeft(rec, COLUMN_CODE), shortText, FIELD_FLAGS);

    // The path with the archive's '/' shown as '\'; the free text follows it.
    int16_t textLeft = ShownLeft(rec, COLUMN_PATH);
    ReadField(range, fieldBuffer, FIELD_BUFFER_SIZE, ARCF_PATH, 1);
    if (fieldText[0] != 0) {
        SlashesToBackslashes(fieldText);
        DrawAt(dc, &r, textLeft, fieldText, FREE_TEXT_FLAGS);
        SIZE extent = {0, 0};
        AnsiTextExtent(dc, fieldText, (int)strlen(fieldText), &extent);
        textLeft = TextColumnLeft(textLeft, (int16_t)extent.cx, a);
    }
    ReadField(range, fieldBuffer, FIELD_BUFFER_SIZE, ARCF_TEXT, 1);
    if (fieldText[0] != 0) DrawAt(dc, &r, textLeft, fieldText, FREE_TEXT_FLAGS);
}

static void DrawLineBody(ArchiveDisplay* rec, const DRAWITEMSTRUCT* draw, uint8_t* fieldBuffer,
                         const EntryRange& range) {
    HDC dc = draw->hDC;
    bool selected = (draw->itemState & ODS_SELECTED) != 0;
    SetBkColor(dc, selected ? RGB(0, 0, 0) : RGB(255, 255, 255));
    SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    HBRUSH brush = (HBRUSH)GetStockObject(selected ? BLACK_BRUSH : WHITE_BRUSH);
    SelectObject(dc, brush);
    FillRect(dc, &draw->rcItem, brush);
    DrawEntryLine(rec, draw, fieldBuffer, range);
}

// Field buffer of a line that has no entry: nothing is read into it but the
// emptying before each read.
static uint8_t g_noEntryBuffer[FIELD_BUFFER_SIZE];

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
    // has no fields, and the buffer is emptied before every read, so nothing of
    // another entry or of an earlier lookup shows.
    if (draw->itemID < rec->entryCount) {
        uint16_t entry = (uint16_t)SendMessageA(rec->listBox, LB_GETITEMDATA, draw->itemID, 0);
        EntryLookup lookup;
        LocateEntry(entry, rec, &lookup);
        DrawLineBody(rec, draw, lookup.fieldBuffer, lookup.range);
        ReleaseEntry(rec, &lookup);
    } else {
        EntryRange none = {nullptr, nullptr, nullptr};
        DrawLineBody(rec, draw, g_noEntryBuffer, none);
    }
    // Leave the caller's font and brush in its DC, so that ours can be deleted
    // at close without being selected anywhere.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
}
