// Where the columns of a list line begin and how far each may reach. The
// widths come from the extents, in the list's fonts, of the values a column
// can hold (the date and time as formatted, the largest size with its unit,
// every code text), measured once when the view opens; none depends on the
// entries. The name has a fixed room; the path and the free text behind it
// reach as far as their text. Positions are from the left of the line, before
// the horizontal scroll offset is subtracted.
#pragma once

#include <stdint.h>

#include "base/list_view_state.h"

// The largest horizontal position a text or the list's extent reaches: the
// offsets and the extent are 16-bit values.
enum : int16_t { LINE_RIGHT_LIMIT = 0x7FFF };

// Widths measured at open, in pixels.
struct ColumnExtents {
    int32_t margin;    // before the name
    int32_t nameRoom;  // the room of a name (a longer one ends with "...")
    int32_t date;      // the widest date text
    int32_t time;      // the widest time text
    int32_t size;      // the widest size text
    int32_t code;      // the widest code text
    int32_t gap;       // between two columns
};

// Name at the margin; each further column one gap after the place of the one
// before. Every position stays within LINE_RIGHT_LIMIT; a negative extent
// counts as 0.
ColumnLayout LayOutColumns(const ColumnExtents& extents);

// The right edge of a column's place (the path: LINE_RIGHT_LIMIT).
int32_t ColumnRight(const ColumnLayout& layout, ListColumn column);

// Left edge of the free text behind a drawn path: 3A after the path's end.
// Without a path the text starts at the path column.
int16_t TextColumnLeft(int16_t pathLeft, int16_t pathExtent, uint16_t aveCharWidth);

// The list's horizontal extent after a line whose texts end at lineRight
// (unshifted): the larger of the two, never past LINE_RIGHT_LIMIT.
int16_t GrownExtent(int16_t widestLine, int32_t lineRight);

// The text with every decimal digit replaced by `digit`: a formatted value at
// its widest when `digit` is the font's widest digit.
void ReplaceDigits(char* text, char digit);
