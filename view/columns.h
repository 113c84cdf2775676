// Where the columns of a list line begin and how far a line is drawn. Every
// position is a fixed multiple of two character widths of the list's normal
// font (M: widest character, A: average character), measured at open; none
// depends on the entries. Positions are from the left of the line, before the
// horizontal scroll offset is subtracted.
#pragma once

#include <stdint.h>

enum ListColumn : uint16_t {
    COLUMN_NAME,
    COLUMN_DATE,
    COLUMN_TIME,
    COLUMN_SIZE,
    COLUMN_CODE,
    COLUMN_PATH,
};

// Every line is drawn at least this far to the right, however narrow the list.
enum : int16_t { MIN_DRAW_RIGHT = 768 };

// Left edge of a column: name M, date 14M, time 14M+13A, size 14M+29A,
// code 14M+45A, path 14M+65A (16-bit arithmetic).
int16_t ColumnLeft(ListColumn column, uint16_t maxCharWidth, uint16_t aveCharWidth);

// Left edge of the free text behind a drawn path: 3A after the path's end.
// Without a path the text starts at the path column.
int16_t TextColumnLeft(int16_t pathLeft, int16_t pathExtent, uint16_t aveCharWidth);

// Right edge of a line's drawing rectangle: its own right edge, or 768 when
// that lies further left.
int32_t DrawRightEdge(int32_t lineRight);
