// The progress bar's split and text position, the centring of the dialog, and
// how often the dialog is brought up to date.
#include <gtest/gtest.h>
#include <string.h>

#include "extract/progress_bar.h"
#include "extract/progress_pace.h"

namespace {

bool SameRect(const BarRect& a, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return a.left == left && a.top == top && a.right == right && a.bottom == bottom;
}

}  // namespace

// A control of 248 x 24 pixels: the inner area is (1, 1, 247, 23), 247 wide
// counting both edges.
TEST(ProgressBar, SplitByPercentage) {
    struct {
        uint16_t percent;
        const char* text;
        bool filled;
        int32_t split;  // right edge of the filled part, left edge of the rest
        bool rest;
    } table[] = {
        {0, "0%", false, 1, true},
        {1, "1%", true, 2, true},        // 247 / 100 truncates to 2
        {42, "42%", true, 103, true},    // 247 * 42 / 100 = 103.74
        {99, "99%", true, 244, true},
        {100, "100%", true, 247, false}, // fills the inner area exactly
        {150, "150%", true, 370, false}, // beyond the control, cut off by its area
        {65535, "65535%", true, 161871, false},
    };
    for (const auto& row : table) {
        BarLayout bar = LayoutProgressBar(248, 24, row.percent, 30, 16);
        EXPECT_STREQ(row.text, bar.text) << row.percent;
        EXPECT_EQ(row.filled, bar.drawFilled) << row.percent;
        EXPECT_EQ(row.rest, bar.drawRest) << row.percent;
        if (bar.drawFilled) EXPECT_TRUE(SameRect(bar.filled, 1, 1, row.split, 23)) << row.percent;
        if (bar.drawRest) EXPECT_TRUE(SameRect(bar.rest, row.split, 1, 247, 23)) << row.percent;
    }
}

TEST(ProgressBar, TextCentredOnTheWholeControl) {
    struct {
        int32_t right, bottom, cx, cy, x, y;
    } table[] = {
        {248, 24, 30, 16, 109, 4},
        {249, 25, 31, 17, 109, 4},   // each half truncated on its own
        {10, 8, 41, 20, -15, -6},    // text larger than the control: negative, toward zero
    };
    for (const auto& row : table) {
        BarLayout bar = LayoutProgressBar(row.right, row.bottom, 42, row.cx, row.cy);
        EXPECT_EQ(row.x, bar.textX) << row.right;
        EXPECT_EQ(row.y, bar.textY) << row.right;
    }
}

TEST(ProgressBar, CentredDialogOrigin) {
    struct {
        int32_t sw, sh, w, h, x, y;
    } table[] = {
        {1280, 1024, 300, 150, 488, 437},  // 490 rounds to the nearest multiple of 8
        {1280, 1024, 308, 151, 488, 436},  // 486 rounds up
        {1280, 1024, 316, 150, 480, 437},  // 482 rounds down
        {640, 480, 800, 600, -80, -60},    // wider than the screen
    };
    for (const auto& row : table) {
        int32_t x = 0, y = 0;
        CenteredDialogOrigin(row.sw, row.sh, row.w, row.h, &x, &y);
        EXPECT_EQ(row.x, x) << row.w;
        EXPECT_EQ(row.y, y) << row.w;
    }
}

// The first refresh is always due, later ones once PROGRESS_REFRESH_MS have
// passed since the last one that was done, across the clock's wrap as well.
TEST(ProgressPace, RefreshesAtMostEveryInterval) {
    struct {
        uint32_t start;
    } table[] = {{0}, {5000}, {0xFFFFFFFFu - 10}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.start);
        ProgressPace pace;
        PaceReset(&pace);
        uint32_t t = row.start;
        // Asking whether it is due leaves it due.
        EXPECT_TRUE(PaceReady(&pace, t));
        EXPECT_TRUE(PaceDue(&pace, t));
        EXPECT_FALSE(PaceReady(&pace, t));
        EXPECT_FALSE(PaceDue(&pace, t));
        EXPECT_FALSE(PaceDue(&pace, t + PROGRESS_REFRESH_MS - 1));
        EXPECT_TRUE(PaceReady(&pace, t + PROGRESS_REFRESH_MS));
        EXPECT_TRUE(PaceDue(&pace, t + PROGRESS_REFRESH_MS));
        EXPECT_FALSE(PaceDue(&pace, t + PROGRESS_REFRESH_MS + 1));
        EXPECT_TRUE(PaceDue(&pace, t + 5 * PROGRESS_REFRESH_MS));
        PaceReset(&pace);
        EXPECT_TRUE(PaceDue(&pace, t + 5 * PROGRESS_REFRESH_MS + 1));
    }
}
