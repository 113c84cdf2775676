// What the list view keeps in the view's record: where its columns begin,
// measured when the view opens (view/columns.h lays them out), and the letters
// typed to find an entry (view/type_ahead_state.h). Byte-level.
#pragma once

#include <stdint.h>

enum ListColumn : uint16_t {
    COLUMN_NAME,
    COLUMN_DATE,
    COLUMN_TIME,
    COLUMN_SIZE,
    COLUMN_CODE,
    COLUMN_PATH,
    COLUMN_COUNT,
};

// Each column's left edge and the width of its place; the path's width is 0:
// it reaches as far as its text.
struct ColumnLayout {
    int16_t left[COLUMN_COUNT];
    int16_t width[COLUMN_COUNT];
};

// The letters typed so far (whole characters of the process's code page) and
// when the last one came.
struct TypeAhead {
    char typed[32];
    uint8_t length;      // bytes
    uint8_t characters;  // whole characters in those bytes
    uint16_t highSurrogate;  // the first half of a character typed in two halves, until the second comes
    uint32_t lastTick;
};
