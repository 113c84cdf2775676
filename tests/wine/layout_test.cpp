// Where the list box sits in the display window, and what a new display size
// does to the scroll state.
#include <gtest/gtest.h>

#include "tests/wine/scroll_bed.h"

namespace {

// The list box's rectangle in the display window's client coordinates.
RECT ListBoxPlace(HostBed& bed) {
    RECT r;
    GetWindowRect(bed.listBox(), &r);
    MapWindowPoints(nullptr, bed.display(), (POINT*)&r, 2);
    return r;
}

}  // namespace

TEST(Layout, AtOpenTheListCoversANarrowDisplay) {
    HostBed bed(500, 300);
    bed.AddChunk(NumberedEntries(3), 0);
    bed.Open();
    RECT place = ListBoxPlace(bed);
    EXPECT_EQ(0, place.left);
    EXPECT_EQ(0, place.top);
    EXPECT_EQ(500, place.right);
    EXPECT_EQ(300, place.bottom);
    EXPECT_EQ(500, bed.rec()->clientWidth);
    EXPECT_EQ(300, bed.rec()->clientHeight);
    EXPECT_EQ(500, bed.rec()->horzPage);
    const uint16_t* metrics = (const uint16_t*)GlobalLock(bed.rec()->itemMetrics);
    ASSERT_NE(nullptr, metrics);
    EXPECT_EQ(600, metrics[1]);  // the line width is never below 600
    GlobalUnlock(bed.rec()->itemMetrics);
}

TEST(Layout, SizeMovesTheListToTheCornerWithTheFullSize) {
    HostBed bed(500, 300);
    bed.Open();
    struct {
        RECT given;  // as the host hands it over: anywhere on its window
        int width, height;
    } table[] = {
        {{30, 40, 430, 340}, 400, 300},
        {{0, 0, 640, 480}, 640, 480},
        {{10, 10, 310, 10}, 300, 0},
    };
    for (const auto& row : table) {
        // The host moves its display window; the engine fills it.
        MoveWindow(bed.display(), row.given.left, row.given.top, row.width, row.height, TRUE);
        SendSize(bed, row.given.left, row.given.top, row.given.right, row.given.bottom);
        RECT place = ListBoxPlace(bed);
        RECT client;
        GetClientRect(bed.display(), &client);
        EXPECT_TRUE(EqualRect(&place, &client)) << row.width << "x" << row.height;
        EXPECT_EQ(row.width, place.right - place.left);
        EXPECT_EQ(row.height, place.bottom - place.top);
        EXPECT_EQ(row.width, bed.rec()->clientWidth);
        EXPECT_EQ(row.height, bed.rec()->clientHeight);
        EXPECT_EQ(row.width, bed.rec()->horzPage);
    }
}

TEST(Layout, TallerDisplayPullsTheTopLineBack) {
    HostBed bed(800, HeightForLines(12));
    bed.AddChunk(NumberedEntries(100), 0);
    bed.Open();
    bed.Send(WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_EQ(88, bed.rec()->topIndex);
    bed.ClearNotes();
    SendSize(bed, 0, 0, 800, HeightForLines(24));
    EXPECT_EQ(76, bed.rec()->topIndex);
    EXPECT_EQ(DEN_VSCROLLPOS, VertNotes(bed).back().first);
    EXPECT_EQ(76, VertNotes(bed).back().second);

    // All lines fit: back to the first, and no vertical scrolling.
    SendSize(bed, 0, 0, 800, HeightForLines(100));
    EXPECT_EQ(0, bed.rec()->topIndex);
    EXPECT_FALSE(IsWindowEnabled(bed.vertScroll()));
}

TEST(Layout, TheHostIsToldWhereEachColumnBegins) {
    HostBed bed(500, 300);
    bed.Open();
    // The edges the view measured at its open, each column right of the one before.
    const int16_t* left = bed.rec()->extra.columns.left;
    const int32_t expected[] = {left[0], left[1], left[2], left[3], left[4], left[5]};
    for (int i = 1; i < 6; i++) EXPECT_LT(expected[i - 1], expected[i]) << i;
    int32_t edges[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(6, bed.Send(DEM_GETCOLUMNS, 8, (LPARAM)edges));
    for (int i = 0; i < 6; i++) EXPECT_EQ(expected[i], edges[i]) << i;
    EXPECT_EQ(-1, edges[6]);
    // Fewer slots: only those are written.
    int32_t two[3] = {-1, -1, -1};
    EXPECT_EQ(2, bed.Send(DEM_GETCOLUMNS, 2, (LPARAM)two));
    EXPECT_EQ(-1, two[2]);
    EXPECT_EQ(0, bed.Send(DEM_GETCOLUMNS, 6, 0));
}
