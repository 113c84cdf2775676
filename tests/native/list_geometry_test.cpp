// Column positions of a list line and the 16-bit arithmetic of scrolling.
#include <gtest/gtest.h>

#include "view/columns.h"
#include "view/scroll_limits.h"

TEST(ListColumns, EachColumnFollowsThePlaceOfTheOneBefore) {
    ColumnExtents e = {5, 140, 48, 62, 80, 40, 10};
    ColumnLayout layout = LayOutColumns(e);
    const int16_t left[] = {5, 155, 213, 285, 375, 425};
    const int16_t width[] = {140, 48, 62, 80, 40, 0};
    for (int c = 0; c < COLUMN_COUNT; c++) {
        EXPECT_EQ(left[c], layout.left[c]) << c;
        EXPECT_EQ(width[c], layout.width[c]) << c;
    }
    EXPECT_EQ(145, ColumnRight(layout, COLUMN_NAME));
    EXPECT_EQ(415, ColumnRight(layout, COLUMN_CODE));
    EXPECT_EQ(LINE_RIGHT_LIMIT, ColumnRight(layout, COLUMN_PATH));

    // Absurd widths stay within the 16-bit line; negative ones count as 0.
    ColumnLayout huge = LayOutColumns({-3, 40000, -1, 20000, 20000, 5, -2});
    EXPECT_EQ(0, huge.left[COLUMN_NAME]);
    EXPECT_EQ(LINE_RIGHT_LIMIT, huge.width[COLUMN_NAME]);
    for (int c = 1; c < COLUMN_COUNT; c++) {
        EXPECT_EQ(LINE_RIGHT_LIMIT, huge.left[c]) << c;
        EXPECT_EQ(0, huge.width[c]) << c;
    }
}

TEST(ListColumns, TextFollowsThePathAndTheExtentOnlyGrows) {
    EXPECT_EQ(479 + 40 + 15, TextColumnLeft(479, 40, 5));
    // Scrolled far to the left the text edge goes negative rather than wrapping.
    EXPECT_EQ(-1000 + 40 + 15, TextColumnLeft(-1000, 40, 5));
    EXPECT_EQ(900, GrownExtent(768, 900));
    EXPECT_EQ(768, GrownExtent(768, 500));
    EXPECT_EQ(LINE_RIGHT_LIMIT, GrownExtent(768, 100000));
    EXPECT_EQ(0, GrownExtent(0, -5));
}

TEST(ListColumns, WidestDigitsOfAFormattedValue) {
    char date[] = "12/31/96";
    ReplaceDigits(date, '8');
    EXPECT_STREQ("88/88/88", date);
    char time[] = "01:05:08 PM";
    ReplaceDigits(time, '0');
    EXPECT_STREQ("00:00:00 PM", time);
}

TEST(ScrollLimits, VersionSelectsPageSizeBarsOnlyWithBothTopBits) {
    EXPECT_TRUE(UsesPageSizeBars(0xC0000A04u));
    EXPECT_TRUE(UsesPageSizeBars(0xFFFFFFFFu));
    EXPECT_FALSE(UsesPageSizeBars(0x80000003u));  // top bit only
    EXPECT_FALSE(UsesPageSizeBars(0x40000004u));
    EXPECT_FALSE(UsesPageSizeBars(0x1DB10106u));
}

TEST(ScrollLimits, WholeLines) {
    EXPECT_EQ(12, WholeLinesIn(12 * 17 + 16, 17));
    EXPECT_EQ(0, WholeLinesIn(16, 17));
    EXPECT_EQ(0, WholeLinesIn(400, 0));  // no line height: nothing fits, no division
}

TEST(ScrollLimits, TopLineClamping) {
    struct {
        int16_t line;
        uint16_t perPage, count, top;
    } table[] = {
        {-1, 12, 100, 0},        // one line up from the top
        {-32768, 12, 100, 0},
        {5, 12, 100, 5},
        {88, 12, 100, 88},
        {89, 12, 100, 88},       // one line down from the bottom
        {99, 12, 100, 88},       // the last line asked for
        {32767, 12, 100, 88},
        {3, 12, 10, 0},          // everything fits
        {9, 0, 10, 9},           // nothing fits: any line can be the top
        {11, 0, 10, 10},
        {32767, 2, 65535, 32767},
        {0, 0, 0, 0},
    };
    for (const auto& row : table)
        EXPECT_EQ(row.top, ClampTopLine(row.line, row.perPage, row.count))
            << row.line << " " << row.perPage << " " << row.count;
}

TEST(ScrollLimits, Paging) {
    EXPECT_EQ(0, PageUpTop(5, 12));
    EXPECT_EQ(0, PageUpTop(12, 12));
    EXPECT_EQ(8, PageUpTop(20, 12));

    struct {
        uint16_t top, perPage, count;
        bool moves;
        uint16_t newTop;
    } table[] = {
        {80, 12, 100, true, 88},
        {88, 12, 100, false, 0},
        {0, 12, 100, true, 12},
        {0, 12, 12, false, 0},
        {0, 0, 10, true, 0},     // no whole line: the top stays where it is
    };
    for (const auto& row : table) {
        uint16_t top = 0xBEEF;
        EXPECT_EQ(row.moves, PageDownTop(row.top, row.perPage, row.count, &top)) << row.top;
        if (row.moves) EXPECT_EQ(row.newTop, top) << row.top;
        else EXPECT_EQ(0xBEEF, top) << row.top;
    }
}

TEST(ScrollLimits, HorizontalOffsetClamping) {
    struct {
        int16_t x;
        uint16_t clientWidth;
        int16_t widestLine;
        int16_t offset;
    } table[] = {
        {271, 500, 768, 269},    // one step right of 260 with M = 11
        {268, 500, 768, 268},    // the right end of the range-only bar
        {269, 500, 768, 269},
        {-11, 500, 768, 0},
        {-32768, 500, 768, 0},
        {200, 800, 768, 0},      // display wider than every line
        {-5, 800, 768, 0},
        {0, 0, 0, 0},
    };
    for (const auto& row : table)
        EXPECT_EQ(row.offset, ClampHorzOffset(row.x, row.clientWidth, row.widestLine))
            << row.x << " " << row.clientWidth << " " << row.widestLine;
}

TEST(ScrollLimits, RangeTravelsInTheHighWord) {
    EXPECT_EQ(99u * 65536u, PackScrollRange(99));
    EXPECT_EQ(0xFFFF0000u, PackScrollRange(0xFFFF));
}
