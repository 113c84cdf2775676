// The viewer's column titles and the sort orders behind them: which order a
// click on a title asks for, and which way the title's arrow points for the
// order the list has. Byte-level: no system call.
#pragma once

#include <stdint.h>

// The titled columns, left to right, as the engine lays out a line.
enum TitledColumn : uint32_t {
    TITLE_NAME,
    TITLE_DATE,
    TITLE_TIME,
    TITLE_SIZE,
    TITLE_METHOD,
    TITLE_FOLDER,
    TITLE_COUNT,
};

enum SortArrow : uint32_t { ARROW_NONE, ARROW_UP, ARROW_DOWN };

// The title shown above a column.
const char* ColumnTitle(TitledColumn column);

// The sort order (an OPT_ARCSORT value without the reverse flag) a column is
// sorted by, 0 for a column that has none.
uint32_t ColumnSortOrder(TitledColumn column);

// The OPT_ARCSORT value after a click on a column's title: the column's order
// ascending, or, when the list is sorted by it already, the same order the
// other way round. A column without an order leaves the value as it is.
uint32_t SortAfterClick(uint32_t current, TitledColumn column);

// The arrow of a column's title for the list's OPT_ARCSORT value.
SortArrow ColumnArrow(uint32_t current, TitledColumn column);
