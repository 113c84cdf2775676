/*
 * Places the columns left to right in 32-bit arithmetic, clamping to LINE_RIGHT_LIMIT before
 * positions and widths are narrowed to 16 bits.
 */
#include "view/columns.h"

static int32_t Clamp(int32_t v) { return v < 0 ? 0 : (v > LINE_RIGHT_LIMIT ? LINE_RIGHT_LIMIT : v); }

ColumnLayout LayOutColumns(const ColumnExtents& e) {
    // The path's width stays 0 because ColumnRight answers for that column without reading it.
    const int32_t widths[COLUMN_COUNT] = {e.nameRoom, e.date, e.time, e.size, e.code, 0};
    ColumnLayout layout = {};
    int32_t left = Clamp(e.margin);
    for (int c = 0; c < COLUMN_COUNT; c++) {
        int32_t width = Clamp(widths[c]);
        // With left at 32760, a width of 100 is cut to 7, so the right edge stays in range.
        if (left + width > LINE_RIGHT_LIMIT) width = LINE_RIGHT_LIMIT - left;
        layout.left[c] = (int16_t)left;
        layout.width[c] = (int16_t)width;
        left = Clamp(left + width + (e.gap < 0 ? 0 : e.gap));
    }
    return layout;
}

int32_t ColumnRight(const ColumnLayout& layout, ListColumn column) {
    if (column >= COLUMN_PATH) return LINE_RIGHT_LIMIT;
    return (int32_t)layout.left[column] + layout.width[column];
}

int16_t TextColumnLeft(int16_t pathLeft, int16_t pathExtent, uint16_t aveCharWidth) {
    return (int16_t)(pathLeft + pathExtent + 3 * aveCharWidth);
}

int16_t GrownExtent(int16_t widestLine, int32_t lineRight) {
    int32_t right = Clamp(lineRight);
    // The result never shrinks, so DrawEntryLine resets the scroll range only when a line reaches
    // past widestLine.
    return right > widestLine ? (int16_t)right : widestLine;
}

void ReplaceDigits(char* text, char digit) {
    for (char* p = text; *p; p++)
        if (*p >= '0' && *p <= '9') *p = digit;
}
