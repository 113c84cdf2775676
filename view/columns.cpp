#include "view/columns.h"

int16_t ColumnLeft(ListColumn column, uint16_t maxCharWidth, uint16_t aveCharWidth) {
    const uint16_t m = maxCharWidth, a = aveCharWidth;
    const uint16_t base = (uint16_t)(14 * m);
    switch (column) {
    case COLUMN_NAME: return (int16_t)m;
    case COLUMN_DATE: return (int16_t)base;
    case COLUMN_TIME: return (int16_t)(base + 13 * a);
    case COLUMN_SIZE: return (int16_t)(base + 29 * a);
    case COLUMN_CODE: return (int16_t)(base + 45 * a);
    case COLUMN_PATH: return (int16_t)(base + 65 * a);
    }
    return 0;
}

int16_t TextColumnLeft(int16_t pathLeft, int16_t pathExtent, uint16_t aveCharWidth) {
    return (int16_t)(pathLeft + pathExtent + 3 * aveCharWidth);
}

int32_t DrawRightEdge(int32_t lineRight) { return lineRight < MIN_DRAW_RIGHT ? MIN_DRAW_RIGHT : lineRight; }
