// A click on a column title sorts by that column; a second click on the same
// title reverses; the arrow follows the order the list has.
#include <gtest/gtest.h>

#include "host/formats/column_sort.h"
#include "vovav/protocol.h"

namespace {

const uint32_t kDown = SORT_DESCENDING;

TEST(ColumnSort, ClicksGoAscendingThenReverseAndTheArrowFollows) {
    const struct {
        uint32_t before;
        TitledColumn clicked;
        uint32_t after;
        SortArrow arrow;  // of the clicked column, after the click
    } table[] = {
        {SORT_INTERNAL, TITLE_NAME, SORT_NAME, ARROW_UP},
        {SORT_NAME, TITLE_NAME, SORT_NAME | kDown, ARROW_DOWN},
        {SORT_NAME | kDown, TITLE_NAME, SORT_NAME, ARROW_UP},
        {SORT_NAME | kDown, TITLE_SIZE, SORT_SIZE, ARROW_UP},
        {SORT_SIZE, TITLE_SIZE, SORT_SIZE | kDown, ARROW_DOWN},
        {SORT_INTERNAL, TITLE_DATE, SORT_DATETIME, ARROW_UP},
        // Date and time are one order: either title reverses it.
        {SORT_DATETIME, TITLE_TIME, SORT_DATETIME | kDown, ARROW_DOWN},
        {SORT_DATETIME | kDown, TITLE_DATE, SORT_DATETIME, ARROW_UP},
        // Columns without an order change nothing.
        {SORT_SIZE | kDown, TITLE_METHOD, SORT_SIZE | kDown, ARROW_NONE},
        {SORT_NAME, TITLE_FOLDER, SORT_NAME, ARROW_NONE},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(ColumnTitle(row.clicked));
        uint32_t after = SortAfterClick(row.before, row.clicked);
        EXPECT_EQ(row.after, after) << row.before;
        EXPECT_EQ(row.arrow, ColumnArrow(after, row.clicked));
    }
}

TEST(ColumnSort, OnlyTheSortedColumnsShowAnArrow) {
    for (uint32_t order : {(uint32_t)SORT_INTERNAL, (uint32_t)SORT_NAME, SORT_SIZE | kDown, (uint32_t)SORT_DATETIME}) {
        int arrows = 0;
        for (uint32_t c = 0; c < TITLE_COUNT; c++)
            if (ColumnArrow(order, (TitledColumn)c) != ARROW_NONE) arrows++;
        EXPECT_EQ(order == SORT_INTERNAL ? 0 : order == SORT_DATETIME ? 2 : 1, arrows) << order;
    }
}

}  // namespace
