// Scrolling the list against the host's scroll windows, in both scroll-bar
// modes: what the host is told, what its bars show, where the list ends up.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/wine/scroll_bed.h"

namespace {

const BarMode kModes[] = {BarMode::PageSize, BarMode::RangeOnly};

// Packs an upper bound as the range notifications carry it: the bound in the high 16 bits, the low
// 16 bits zero. Range(99) is 0x00630000.
LPARAM Range(int max) { return (LPARAM)(max << 16); }

// One call the engine made to ScrollWindow. wholeArea is true only when both rectangle pointers
// were null, so neither the moved area nor the clipping was narrowed.
struct ScrollCall {
    HWND window;
    int dx, dy;
    bool wholeArea;
};
// Global because the replacement below is a plain function pointer with no room for a test object.
// The contents outlive a test and a pass of a mode loop, so each user clears the list before the
// calls it wants to count.
std::vector<ScrollCall> g_scrolls;

// Stands in for the engine's import: notes the arguments, then passes them on to the real
// function, so the list box still shifts and later steps see true window contents.
BOOL WINAPI RecordingScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip) {
    g_scrolls.push_back({window, dx, dy, scroll == nullptr && clip == nullptr});
    return ScrollWindow(window, dx, dy, scroll, clip);
}

struct Invalidation {
    HWND window;
    RECT rect;
    BOOL erase;
};
std::vector<Invalidation> g_invalidations;

BOOL WINAPI RecordingInvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    // A null rectangle, which means the whole client area, is stored as four times -1, so a
    // comparison with a line's rectangle cannot match it.
    RECT r = {-1, -1, -1, -1};
    if (rect) r = *rect;
    g_invalidations.push_back({window, r, erase});
    return InvalidateRect(window, rect, erase);
}

// The engine's calls that set a scroll bar.
struct BarCall {
    // Points at a string literal, so it needs no freeing and copies of the record may share it.
    const char* function;
    HWND window;
    int bar;
    UINT mask;  // SetScrollInfo's, 0 for the others
    BOOL redraw;
};
std::vector<BarCall> g_barCalls;

int WINAPI RecordingSetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) {
    // The mask is read before the call is passed on, so info must not be null here.
    g_barCalls.push_back({"SetScrollInfo", window, bar, info->fMask, redraw});
    return SetScrollInfo(window, bar, info, redraw);
}
BOOL WINAPI RecordingSetScrollRange(HWND window, int bar, int min, int max, BOOL redraw) {
    g_barCalls.push_back({"SetScrollRange", window, bar, 0, redraw});
    return SetScrollRange(window, bar, min, max, redraw);
}
int WINAPI RecordingSetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
    g_barCalls.push_back({"SetScrollPos", window, bar, 0, redraw});
    return SetScrollPos(window, bar, pos, redraw);
}

// A view of `count` entries on a display `width` wide with room for 12 lines.
struct TwelveLineView {
    HostBed bed;
    // HeightForLines is evaluated before bed is built, so the first use in a run opens and closes
    // the probe view before this one exists. With a line height of 20 the display is 250 high, and
    // 250 / 20 gives the 12 lines checked below.
    TwelveLineView(int count, int width = 800) : bed(width, HeightForLines(12)) {
        // The entries are queued before Open so that opening the view already lists them. With a
        // count of 0 no chunk is added at all.
        if (count) bed.AddChunk(NumberedEntries(count), 0);
        bed.Open();
        // Only the non-fatal EXPECT form works in a constructor, since a fatal assertion returns
        // from the function. A failure here is reported and the test carries on.
        EXPECT_EQ(12, LinesPerPageOf(bed));
        EXPECT_EQ(count, bed.rec()->entryCount);
    }
    // Whole lines that fit, the partly visible one dropped by the integer division. The line
    // height must not be 0, so this is for views whose open ran through.
    static int LinesPerPageOf(HostBed& b) { return b.rec()->clientHeight / b.rec()->itemHeight; }
};

// Sends a scroll request to the view as a host's scroll window would, and expects it answered with
// 0. The code is passed as the whole wParam, so a caller can pack something into its high half; a
// thumb position goes in lParam.
void VScroll(HostBed& bed, int code, LPARAM lParam = 0) { EXPECT_EQ(0, bed.Send(WM_VSCROLL, code, lParam)); }
void HScroll(HostBed& bed, int code, LPARAM lParam = 0) { EXPECT_EQ(0, bed.Send(WM_HSCROLL, code, lParam)); }

}  // namespace

TEST(Scrolling, FewEntriesNeedNoVerticalScrolling) {
    for (BarMode mode : kModes) {
        // Declared ahead of the view, so the changed version is in place while the view opens and
        // is taken back only after the view is destroyed.
        VersionPatch version(mode);
        ASSERT_TRUE(version.ok());
        TwelveLineView view(10);
        HostBed& bed = view.bed;
        // The layout of the still empty list, then the set-up after listing.
        NoteList expected = {{DEN_VSCROLLENABLE, 2}, {DEN_VSCROLLENABLE, 2}, {DEN_VSCROLLPOS, 0}};
        EXPECT_EQ(expected, VertNotes(bed)) << ModeName(mode);
        EXPECT_FALSE(IsWindowEnabled(bed.vertScroll())) << ModeName(mode);

        // Nothing can move.
        bed.ClearNotes();
        VScroll(bed, SB_BOTTOM);
        VScroll(bed, SB_PAGEDOWN);
        VScroll(bed, SB_LINEDOWN);
        // Ten entries fit on twelve lines, so the top line has nowhere to go and the requests
        // above must pass without a word to the host.
        EXPECT_EQ(0, bed.rec()->topIndex);
        EXPECT_TRUE(VertNotes(bed).empty()) << ModeName(mode);
    }
}

TEST(Scrolling, ManyEntriesInBothModes) {
    // Both rows describe 100 entries on 12 lines and allow the same last top line, 88. A page-size
    // bar is given the last index, 99, and stops by itself at 99 - 12 + 1 = 88; a range-only bar
    // has no page, so its range is already cut to 100 - 12 = 88.
    struct {
        BarMode mode;
        NoteList setUp;
        int barMax;
        UINT barPage;
    } table[] = {
        {BarMode::PageSize, {{DEN_VSCROLLENABLE, 1}, {DEN_VSCROLLPAGE, 12}, {DEN_VSCROLLRANGE, Range(99)}}, 99, 12},
        {BarMode::RangeOnly, {{DEN_VSCROLLENABLE, 1}, {DEN_VSCROLLRANGE, Range(88)}}, 88, 0},
    };
    for (const auto& row : table) {
        VersionPatch version(row.mode);
        TwelveLineView view(100);
        HostBed& bed = view.bed;
        // The leading entry comes from the layout made while the list is still empty; the mode's
        // own set-up and the first position follow once the entries are in.
        NoteList expected = {{DEN_VSCROLLENABLE, 2}};
        expected.insert(expected.end(), row.setUp.begin(), row.setUp.end());
        expected.push_back({DEN_VSCROLLPOS, 0});
        EXPECT_EQ(expected, VertNotes(bed)) << ModeName(row.mode);
        // NoteList keeps only message and lParam, so wParam is checked here on the raw
        // notifications, those of the other direction included.
        for (const Notification& n : bed.notes) EXPECT_EQ(0u, n.wParam) << std::hex << n.msg;
        EXPECT_TRUE(IsWindowEnabled(bed.vertScroll()));
        SCROLLINFO bar = BarInfo(bed.vertScroll(), SB_VERT);
        EXPECT_EQ(0, bar.nMin);
        EXPECT_EQ(row.barMax, bar.nMax) << ModeName(row.mode);
        EXPECT_EQ(row.barPage, bar.nPage) << ModeName(row.mode);

        // The last line asked for: the last full page, in both modes.
        bed.ClearNotes();
        VScroll(bed, SB_BOTTOM);
        EXPECT_EQ(88, bed.rec()->topIndex);
        // The extra parentheses keep the preprocessor from taking the commas inside the braces as
        // separators of macro arguments.
        EXPECT_EQ((NoteList{{DEN_VSCROLLPOS, 88}}), VertNotes(bed)) << ModeName(row.mode);
        EXPECT_EQ(88, BarInfo(bed.vertScroll(), SB_VERT).nPos) << ModeName(row.mode);

        // At either end a line step further changes nothing and sends nothing.
        bed.ClearNotes();
        VScroll(bed, SB_LINEDOWN);
        VScroll(bed, SB_BOTTOM);
        // Looks at the unfiltered list: a request that moves nothing must not cause a notification
        // of either direction.
        EXPECT_TRUE(bed.notes.empty());
        VScroll(bed, SB_TOP);
        EXPECT_EQ((NoteList{{DEN_VSCROLLPOS, 0}}), VertNotes(bed));
        bed.ClearNotes();
        VScroll(bed, SB_LINEUP);
        VScroll(bed, SB_TOP);
        EXPECT_TRUE(bed.notes.empty());
        EXPECT_EQ(0, bed.rec()->topIndex);

        VScroll(bed, SB_LINEDOWN);
        EXPECT_EQ(1, bed.rec()->topIndex);
        // The engine's record and the list box each hold a top line; this checks that the step
        // reached the list box as well.
        EXPECT_EQ(1, SendMessageA(bed.listBox(), LB_GETTOPINDEX, 0, 0));
    }
}

TEST(Scrolling, EachModeSetsItsBarsWithItsOwnCalls) {
    for (BarMode mode : kModes) {
        VersionPatch version(mode);
        TwelveLineView view(100, 500);
        HostBed& bed = view.bed;
        // Written straight into the engine's record, since the short test names would not make a
        // line wider than 500. It shows in the horizontal bar once SendSize makes the engine lay
        // out again.
        bed.rec()->widestLine = 768;
        // Patched only after the view is open, so the calls of the opening layout stay out of the
        // record. At the end of each pass the patches go before the view does.
        ImportPatch info(EngineModule(), "user32.dll", "SetScrollInfo", (void*)RecordingSetScrollInfo);
        ImportPatch range(EngineModule(), "user32.dll", "SetScrollRange", (void*)RecordingSetScrollRange);
        ImportPatch pos(EngineModule(), "user32.dll", "SetScrollPos", (void*)RecordingSetScrollPos);
        ASSERT_TRUE(info.ok() && range.ok() && pos.ok());
        // Drops what the previous mode's pass recorded; otherwise its calls would be judged by
        // this mode's rules.
        g_barCalls.clear();
        SendSize(bed, 0, 0, 500, HeightForLines(12));
        VScroll(bed, SB_BOTTOM);
        HScroll(bed, SB_RIGHT);
        ASSERT_FALSE(g_barCalls.empty());
        bool sawVert = false, sawHorz = false;
        for (const BarCall& call : g_barCalls) {
            if (mode == BarMode::PageSize) {
                EXPECT_STREQ("SetScrollInfo", call.function);
                // With the modifier bit taken off, exactly one of page, range and position must be
                // left: the engine sets one property per call and never combines them.
                UINT kind = call.mask & ~(UINT)SIF_DISABLENOSCROLL;
                EXPECT_TRUE(call.mask & SIF_DISABLENOSCROLL) << std::hex << call.mask;
                EXPECT_TRUE(kind == SIF_PAGE || kind == SIF_RANGE || kind == SIF_POS) << std::hex << call.mask;
            } else {
                EXPECT_STRNE("SetScrollInfo", call.function);
            }
            EXPECT_TRUE(call.redraw);
            if (call.window == bed.vertScroll()) {
                EXPECT_EQ(SB_VERT, call.bar);
                sawVert = true;
            } else {
                EXPECT_EQ(bed.horzScroll(), call.window);
                EXPECT_EQ(SB_HORZ, call.bar);
                sawHorz = true;
            }
        }
        // Without this the loop could pass on calls for one direction only.
        EXPECT_TRUE(sawVert && sawHorz) << ModeName(mode);

        // A bar whose scroll window is disabled gets no position.
        SendSize(bed, 0, 0, 800, HeightForLines(100));
        // The resize made both directions fit: 800 is wider than 768, and 100 lines hold 100
        // entries. Clearing after it leaves just the calls caused by the two requests below.
        g_barCalls.clear();
        VScroll(bed, SB_TOP);
        HScroll(bed, SB_LEFT);
        EXPECT_TRUE(g_barCalls.empty()) << ModeName(mode);
    }
}

TEST(Scrolling, PageSizeBarTakesTheWholePageWhenTheRangeGrows) {
    // The bar's range is still the short one of 13 lines when the page of 50
    // lines is given; the bar must show that page once the range is 100.
    VersionPatch version(BarMode::PageSize);
    // One entry more than fits, so the bar starts out enabled with a page of 12 and a very short
    // range.
    TwelveLineView view(13);
    HostBed& bed = view.bed;
    ASSERT_EQ(12u, BarInfo(bed.vertScroll(), SB_VERT).nPage);
    SendSize(bed, 0, 0, 800, HeightForLines(50));
    EXPECT_FALSE(IsWindowEnabled(bed.vertScroll()));
    // The chunk starts at index 13, right behind the entries already listed. Its names begin again
    // at entry0, and the total of 100 checked below shows that equal names stay separate entries.
    bed.AddChunk(NumberedEntries(87), 13);
    bed.ClearNotes();
    bed.Send(DEM_NEWDATA);
    ASSERT_EQ(100, bed.rec()->entryCount);
    EXPECT_EQ(50, bed.NotesOf(DEN_VSCROLLPAGE).at(0).lParam);
    SCROLLINFO bar = BarInfo(bed.vertScroll(), SB_VERT);
    EXPECT_EQ(99, bar.nMax);
    // SetScrollInfo cuts a page to nMax - nMin + 1. Given while the range still covers 13 lines, a
    // page of 50 would be kept as 13, and growing the range afterwards would not bring the rest
    // back.
    EXPECT_EQ(50u, bar.nPage);
}

// Runs without a version patch, because the lines reached are the same in both modes. Pages are 12
// lines: 80 + 12 = 92 is held at 88, 5 - 12 = -7 at 0, and away from the ends 30 - 12 gives 18.
TEST(Scrolling, PagingStopsAtTheEnds) {
    TwelveLineView view(100);
    HostBed& bed = view.bed;
    VScroll(bed, SB_THUMBPOSITION, 80);
    ASSERT_EQ(80, bed.rec()->topIndex);
    EXPECT_EQ(80, SendMessageA(bed.listBox(), LB_GETTOPINDEX, 0, 0));

    bed.ClearNotes();
    VScroll(bed, SB_PAGEDOWN);
    EXPECT_EQ(88, bed.rec()->topIndex);
    EXPECT_EQ((NoteList{{DEN_VSCROLLPOS, 88}}), VertNotes(bed));
    bed.ClearNotes();
    VScroll(bed, SB_PAGEDOWN);
    EXPECT_EQ(88, bed.rec()->topIndex);
    EXPECT_TRUE(bed.notes.empty());

    VScroll(bed, SB_THUMBPOSITION, 5);
    bed.ClearNotes();
    VScroll(bed, SB_PAGEUP);
    EXPECT_EQ(0, bed.rec()->topIndex);
    EXPECT_EQ((NoteList{{DEN_VSCROLLPOS, 0}}), VertNotes(bed));
    bed.ClearNotes();
    VScroll(bed, SB_PAGEUP);
    EXPECT_TRUE(bed.notes.empty());

    VScroll(bed, SB_PAGEDOWN);
    EXPECT_EQ(12, bed.rec()->topIndex);
    VScroll(bed, SB_THUMBPOSITION, 30);
    VScroll(bed, SB_PAGEUP);
    EXPECT_EQ(18, bed.rec()->topIndex);
}

TEST(Scrolling, OnlyTheFinalThumbPositionMoves) {
    TwelveLineView view(100, 500);
    HostBed& bed = view.bed;
    bed.rec()->widestLine = 768;
    SendSize(bed, 0, 0, 500, HeightForLines(12));
    bed.ClearNotes();

    // The position travels in the low 16 bits of lParam; wParam's high half
    // is not looked at.
    VScroll(bed, MAKEWPARAM(SB_THUMBTRACK, 40), 40);
    HScroll(bed, MAKEWPARAM(SB_THUMBTRACK, 40), 40);
    VScroll(bed, SB_ENDSCROLL);
    HScroll(bed, SB_ENDSCROLL);
    // A code that is no scroll request at all is passed over like the tracking and end codes
    // above.
    HScroll(bed, 0x1234);
    EXPECT_EQ(0, bed.rec()->topIndex);
    EXPECT_EQ(0, bed.rec()->horzOffset);
    EXPECT_TRUE(bed.notes.empty());

    // The low half of lParam, 0x0028, is 40 and is the position used. The 0x00AB above it and the
    // 7 in wParam are there to show that neither has any influence.
    VScroll(bed, MAKEWPARAM(SB_THUMBPOSITION, 7), 0x00AB0028);
    HScroll(bed, MAKEWPARAM(SB_THUMBPOSITION, 7), 0x00AB0028);
    EXPECT_EQ(40, bed.rec()->topIndex);
    EXPECT_EQ(40, bed.rec()->horzOffset);
    EXPECT_EQ((NoteList{{DEN_VSCROLLPOS, 40}}), VertNotes(bed));
    EXPECT_EQ((NoteList{{DEN_HSCROLLPOS, 40}}), HorzNotes(bed));

    // Past 32,767 a thumb position is negative and means the first line.
    VScroll(bed, SB_THUMBPOSITION, 0x9000);
    EXPECT_EQ(0, bed.rec()->topIndex);
}

TEST(Scrolling, HorizontalRangeAndSteps) {
    // A line of 768 on a display of 500 leaves 268 to scroll. The page-size bar gets the full
    // width and the page, and so stops at 768 - 500 + 1 = 269; the range-only bar gets 268 as its
    // end.
    struct {
        BarMode mode;
        NoteList setUp;
        int barMax;
        UINT barPage;
    } table[] = {
        {BarMode::PageSize, {{DEN_HSCROLLENABLE, 1}, {DEN_HSCROLLPAGE, 500}, {DEN_HSCROLLRANGE, Range(768)}}, 768, 500},
        {BarMode::RangeOnly, {{DEN_HSCROLLENABLE, 1}, {DEN_HSCROLLRANGE, Range(268)}}, 268, 0},
    };
    for (const auto& row : table) {
        VersionPatch version(row.mode);
        TwelveLineView view(3, 500);
        HostBed& bed = view.bed;
        // This width is the distance of one line step: 268 - 11 = 257 in the table below.
        bed.rec()->maxCharWidth = 11;
        bed.rec()->widestLine = 768;
        bed.ClearNotes();
        SendSize(bed, 0, 0, 500, HeightForLines(12));
        // The offset is 0 before and after the resize, so the set-up holds no position
        // notification.
        EXPECT_EQ(row.setUp, HorzNotes(bed)) << ModeName(row.mode);
        EXPECT_TRUE(IsWindowEnabled(bed.horzScroll()));
        SCROLLINFO bar = BarInfo(bed.horzScroll(), SB_HORZ);
        EXPECT_EQ(row.barMax, bar.nMax) << ModeName(row.mode);
        EXPECT_EQ(row.barPage, bar.nPage) << ModeName(row.mode);

        // Run in order, each step starting from the offset the last one left. Steps to the right
        // are held at 269: 260 + 11 = 271 and 0 + 500 both end there, while SB_RIGHT goes to
        // exactly 268. To the left, 257 - 500 is held at 0.
        struct {
            int code;
            LPARAM lParam;
            int offset;
        } steps[] = {
            {SB_THUMBPOSITION, 260, 260},
            {SB_LINERIGHT, 0, 269},   // clamped one past the range-only bar's end
            {SB_LINERIGHT, 0, 269},
            {SB_RIGHT, 0, 268},
            {SB_LINELEFT, 0, 257},
            {SB_PAGELEFT, 0, 0},
            {SB_PAGERIGHT, 0, 269},
            {SB_LEFT, 0, 0},
        };
        for (const auto& step : steps) {
            int before = bed.rec()->horzOffset;
            bed.ClearNotes();
            HScroll(bed, step.code, step.lParam);
            EXPECT_EQ(step.offset, bed.rec()->horzOffset) << ModeName(row.mode) << " code " << step.code;
            NoteList expected;
            // A position is reported only when the offset changes, so the second SB_LINERIGHT,
            // from 269 to 269, must send nothing.
            if (step.offset != before) expected.push_back({DEN_HSCROLLPOS, step.offset});
            EXPECT_EQ(expected, HorzNotes(bed)) << ModeName(row.mode) << " code " << step.code;
            // The range-only bar ends one pixel short of the largest offset.
            int barLast = row.mode == BarMode::PageSize ? 269 : 268;
            // The host is told the engine's offset even where the bar cannot show it: at 269 the
            // range-only bar stands on 268.
            EXPECT_EQ(std::min(step.offset, barLast), BarInfo(bed.horzScroll(), SB_HORZ).nPos) << ModeName(row.mode);
        }
        bed.ClearNotes();
        HScroll(bed, SB_LINELEFT);
        EXPECT_TRUE(bed.notes.empty());
    }
}

TEST(Scrolling, HorizontalScrollShiftsTheLinesAndRedrawsTheCaretLine) {
    TwelveLineView view(20, 500);
    HostBed& bed = view.bed;
    bed.rec()->widestLine = 768;
    SendSize(bed, 0, 0, 500, HeightForLines(12));
    // Puts the caret on a line that is in view and takes its rectangle before any scrolling, as
    // the mark by which its redraws are picked out below.
    SendMessageA(bed.listBox(), LB_SETCARETINDEX, 2, FALSE);
    RECT caretLine;
    ASSERT_NE(LB_ERR, SendMessageA(bed.listBox(), LB_GETITEMRECT, 2, (LPARAM)&caretLine));

    ImportPatch scroll(EngineModule(), "user32.dll", "ScrollWindow", (void*)RecordingScrollWindow);
    ImportPatch invalidate(EngineModule(), "user32.dll", "InvalidateRect", (void*)RecordingInvalidateRect);
    ASSERT_TRUE(scroll.ok());
    ASSERT_TRUE(invalidate.ok());
    g_scrolls.clear();
    g_invalidations.clear();
    HScroll(bed, SB_THUMBPOSITION, 100);
    HScroll(bed, SB_THUMBPOSITION, 60);
    ASSERT_EQ(2u, g_scrolls.size());
    EXPECT_EQ(bed.listBox(), g_scrolls[0].window);
    EXPECT_EQ(-100, g_scrolls[0].dx);
    EXPECT_EQ(40, g_scrolls[1].dx);
    EXPECT_EQ(0, g_scrolls[1].dy);
    EXPECT_TRUE(g_scrolls[1].wholeArea);

    int caretRedraws = 0;
    for (const Invalidation& inv : g_invalidations) {
        // Counts only redraws of exactly the caret line in the list box. Other windows, other
        // areas and whole-window redraws are skipped, since scrolling may cause those too.
        if (inv.window != bed.listBox() || !EqualRect(&inv.rect, &caretLine)) continue;
        caretRedraws++;
        EXPECT_FALSE(inv.erase);
    }
    // One redraw for each of the two moves.
    EXPECT_EQ(2, caretRedraws);

    // No move, no scrolling.
    g_scrolls.clear();
    HScroll(bed, SB_THUMBPOSITION, 60);
    EXPECT_TRUE(g_scrolls.empty());
}

// Covers the exact fit: at a width of 768 the widest line of 768 leaves nothing to scroll, so the
// offset of 200 has to be given up.
TEST(Scrolling, WideningTheDisplayEndsHorizontalScrolling) {
    for (BarMode mode : kModes) {
        VersionPatch version(mode);
        TwelveLineView view(5, 500);
        HostBed& bed = view.bed;
        bed.rec()->widestLine = 768;
        SendSize(bed, 0, 0, 500, HeightForLines(12));
        HScroll(bed, SB_THUMBPOSITION, 200);
        ASSERT_EQ(200, bed.rec()->horzOffset);

        ImportPatch scroll(EngineModule(), "user32.dll", "ScrollWindow", (void*)RecordingScrollWindow);
        // The move to 200 was made before the patch, and this drops leftovers of earlier tests, so
        // the single call expected below can only come from the resize.
        g_scrolls.clear();
        bed.ClearNotes();
        SendSize(bed, 0, 0, 768, HeightForLines(12));
        EXPECT_EQ((NoteList{{DEN_HSCROLLENABLE, 2}, {DEN_HSCROLLPOS, 0}}), HorzNotes(bed)) << ModeName(mode);
        EXPECT_EQ(0, bed.rec()->horzOffset);
        EXPECT_FALSE(IsWindowEnabled(bed.horzScroll()));
        ASSERT_EQ(1u, g_scrolls.size());
        // Returning from offset 200 to 0 shifts the lines right by the full 200.
        EXPECT_EQ(200, g_scrolls[0].dx);

        // Narrower again: scrolling is back, from the left end.
        bed.ClearNotes();
        SendSize(bed, 0, 0, 600, HeightForLines(12));
        // Only the first notification is compared, because those after it differ between the
        // modes.
        EXPECT_EQ(DEN_HSCROLLENABLE, HorzNotes(bed).at(0).first);
        EXPECT_EQ(1, HorzNotes(bed).at(0).second);
        EXPECT_TRUE(IsWindowEnabled(bed.horzScroll()));
        EXPECT_EQ(0, bed.rec()->horzOffset);
    }
}

TEST(Scrolling, DisplayLowerThanOneLine) {
    // With 0 whole lines on the page, the page-size row gets a page of 0 and the last index, 9,
    // while the range-only row gets 10 - 0 = 10.
    struct {
        BarMode mode;
        NoteList expected;
    } table[] = {
        {BarMode::PageSize, {{DEN_VSCROLLENABLE, 1}, {DEN_VSCROLLPAGE, 0}, {DEN_VSCROLLRANGE, Range(9)}}},
        {BarMode::RangeOnly, {{DEN_VSCROLLENABLE, 1}, {DEN_VSCROLLRANGE, Range(10)}}},
    };
    for (const auto& row : table) {
        VersionPatch version(row.mode);
        TwelveLineView view(10);
        HostBed& bed = view.bed;
        bed.ClearNotes();
        SendSize(bed, 0, 0, 800, bed.rec()->itemHeight - 1);
        EXPECT_EQ(0, TwelveLineView::LinesPerPageOf(bed));
        EXPECT_EQ(row.expected, VertNotes(bed)) << ModeName(row.mode);
        EXPECT_TRUE(IsWindowEnabled(bed.vertScroll()));
        VScroll(bed, SB_BOTTOM);
        // The last entry is the furthest top line, even though the range-only bar runs to 10.
        EXPECT_EQ(9, bed.rec()->topIndex);
    }
}

// A page to the right or left is the display width stored by the latest layout. Two pages of 300
// lead to 600; after the resize to 400 one page back gives 200, and the next, 200 - 400, is held
// at 0.
TEST(Scrolling, PageStepIsTheLastLayoutsWidth) {
    TwelveLineView view(5, 300);
    HostBed& bed = view.bed;
    bed.rec()->widestLine = 2000;
    SendSize(bed, 0, 0, 300, HeightForLines(12));
    EXPECT_EQ(300, bed.rec()->horzPage);
    HScroll(bed, SB_PAGERIGHT);
    HScroll(bed, SB_PAGERIGHT);
    EXPECT_EQ(600, bed.rec()->horzOffset);
    SendSize(bed, 0, 0, 400, HeightForLines(12));
    EXPECT_EQ(400, bed.rec()->horzPage);
    HScroll(bed, SB_PAGELEFT);
    EXPECT_EQ(200, bed.rec()->horzOffset);
    HScroll(bed, SB_PAGELEFT);
    EXPECT_EQ(0, bed.rec()->horzOffset);
}

TEST(Scrolling, ViewWhoseOpenStoppedEarlySurvivesScrollRequests) {
    // A section of another type ends the open before the line height is
    // known: nothing fits, nothing may divide by it.
    HostBed bed(800, HeightForLines(12));
    // Has to be set before Open, which reads the section. TwelveLineView cannot be used here: its
    // constructor divides by the line height, which stays 0 in this test.
    bed.SetSectionType(3);
    bed.Open();
    // The rest of the test means something only in this state, so it stops here if the open got as
    // far as setting a line height.
    ASSERT_EQ(0, bed.rec()->itemHeight);
    for (int code : {SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_BOTTOM, SB_TOP}) VScroll(bed, code);
    for (int code : {SB_LINELEFT, SB_LINERIGHT, SB_PAGELEFT, SB_PAGERIGHT, SB_RIGHT}) HScroll(bed, code);
    SendSize(bed, 0, 0, 500, 300);
    EXPECT_EQ(0, bed.rec()->topIndex);
    EXPECT_EQ(0, bed.rec()->horzOffset);
}

// The mode the platform's own version value selects: page-size bars in the
// Windows 95 family, range-only bars elsewhere.
TEST(RealVersionScrolling, BarsFollowThePlatformMode) {
    // The same top two bits in which the VersionPatch values differ: 0xC3B60004 has both set,
    // 0x1DB10106 has neither.
    const bool pageSize = (GetVersion() & 0xC0000000u) == 0xC0000000u;
    TwelveLineView view(100, 500);
    HostBed& bed = view.bed;
    EXPECT_EQ(pageSize, !bed.NotesOf(DEN_VSCROLLPAGE).empty());
    ASSERT_FALSE(bed.NotesOf(DEN_VSCROLLRANGE).empty());
    EXPECT_EQ(Range(pageSize ? 99 : 88), bed.NotesOf(DEN_VSCROLLRANGE).back().lParam);
    SCROLLINFO vert = BarInfo(bed.vertScroll(), SB_VERT);
    EXPECT_EQ(pageSize ? 99 : 88, vert.nMax);
    EXPECT_EQ(pageSize ? 12u : 0u, vert.nPage);

    bed.rec()->widestLine = 768;
    bed.ClearNotes();
    SendSize(bed, 0, 0, 500, HeightForLines(12));
    EXPECT_EQ(pageSize, !bed.NotesOf(DEN_HSCROLLPAGE).empty());
    ASSERT_FALSE(bed.NotesOf(DEN_HSCROLLRANGE).empty());
    EXPECT_EQ(Range(pageSize ? 768 : 268), bed.NotesOf(DEN_HSCROLLRANGE).back().lParam);
    SCROLLINFO horz = BarInfo(bed.horzScroll(), SB_HORZ);
    EXPECT_EQ(pageSize ? 768 : 268, horz.nMax);
    EXPECT_EQ(pageSize ? 500u : 0u, horz.nPage);

    VScroll(bed, SB_BOTTOM);
    HScroll(bed, SB_RIGHT);
    // Both modes end on the same positions. The page-size bar could go on to 269, but SB_RIGHT
    // asks for 268.
    EXPECT_EQ(88, BarInfo(bed.vertScroll(), SB_VERT).nPos);
    EXPECT_EQ(268, BarInfo(bed.horzScroll(), SB_HORZ).nPos);
}

namespace {

// What a person does on the list box itself; it performs its own action.
enum class ListAction { End, Home, PageDown, PageUp, WheelDown, WheelUp, CaretDown };

const char* ActionName(ListAction a) {
    switch (a) {
    case ListAction::End: return "End";
    case ListAction::Home: return "Home";
    case ListAction::PageDown: return "Page Down";
    case ListAction::PageUp: return "Page Up";
    case ListAction::WheelDown: return "wheel down";
    case ListAction::WheelUp: return "wheel up";
    case ListAction::CaretDown: return "Down";
    }
    return "?";
}

// Sends the input to the list box window itself and not to the view, so the list box acts
// first-hand and the engine has to notice the result.
void Perform(HostBed& bed, ListAction a) {
    HWND box = bed.listBox();
    switch (a) {
    case ListAction::End: SendMessageA(box, WM_KEYDOWN, VK_END, 1); break;
    case ListAction::Home: SendMessageA(box, WM_KEYDOWN, VK_HOME, 1); break;
    case ListAction::PageDown: SendMessageA(box, WM_KEYDOWN, VK_NEXT, 1); break;
    case ListAction::PageUp: SendMessageA(box, WM_KEYDOWN, VK_PRIOR, 1); break;
    // The wheel distance is the signed high half of wParam; a negative one turns the wheel towards
    // the user and moves the list down.
    case ListAction::WheelDown: SendMessageA(box, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(10, 10)); break;
    case ListAction::WheelUp: SendMessageA(box, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(10, 10)); break;
    case ListAction::CaretDown: SendMessageA(box, WM_KEYDOWN, VK_DOWN, 1); break;
    }
    bed.Pump();
}

// Asks the list box and not the engine's record, so that tests can hold the two against each
// other.
int ListTop(HostBed& bed) { return (int)SendMessageA(bed.listBox(), LB_GETTOPINDEX, 0, 0); }

}  // namespace

// The list box moves its own top line for the keys it handles and the wheel:
// the engine takes that line over, reports it once, sets the bar to it, and the
// next scroll-bar step starts from it. The horizontal offset stays where the
// engine put it.
TEST(Scrolling, TheBarsFollowTheListBoxsOwnMoves) {
    // The order matters, since each action starts where the one before it and the arrow click
    // after it left the list. End and Home come in between so that the next actions have room to
    // move.
    const ListAction actions[] = {ListAction::End,      ListAction::Home,      ListAction::PageDown,
                                  ListAction::PageDown, ListAction::WheelDown, ListAction::WheelDown,
                                  ListAction::End,      ListAction::WheelUp,   ListAction::PageUp,
                                  ListAction::Home,     ListAction::WheelDown, ListAction::CaretDown};
    for (BarMode mode : kModes) {
        VersionPatch version(mode);
        ASSERT_TRUE(version.ok());
        TwelveLineView view(100, 500);
        HostBed& bed = view.bed;
        bed.rec()->widestLine = 768;
        SendSize(bed, 0, 0, 500, HeightForLines(12));
        // Sets an offset other than 0, so that the checks in the loop would show a vertical move
        // resetting it.
        HScroll(bed, SB_THUMBPOSITION, 100);
        SetFocus(bed.listBox());
        int moves = 0;
        for (ListAction action : actions) {
            SCOPED_TRACE(testing::Message() << ModeName(mode) << ", " << ActionName(action) << " from line "
                                            << bed.rec()->topIndex);
            const int before = bed.rec()->topIndex;
            // Both sides must agree before the action; otherwise a difference found after it could
            // not be put down to that action.
            ASSERT_EQ(before, ListTop(bed));
            bed.ClearNotes();
            Perform(bed, action);

            const int shown = ListTop(bed);
            EXPECT_EQ(shown, bed.rec()->topIndex);
            EXPECT_EQ(shown, BarInfo(bed.vertScroll(), SB_VERT).nPos);
            std::vector<Notification> pos = bed.NotesOf(DEN_VSCROLLPOS);
            if (shown != before) {
                moves++;
                // One report after the move; Down and Page Down also report the
                // line before it, ahead of the list box's action.
                const bool reportsAhead = action == ListAction::PageDown || action == ListAction::CaretDown;
                ASSERT_EQ(reportsAhead ? 2u : 1u, pos.size());
                if (reportsAhead) {
                    EXPECT_EQ(before, pos[0].lParam);
                }
                // When the top line stays put, the other actions must be silent. Page Down and
                // Down are left out because they may still send the report that goes ahead of the
                // list box's action.
                EXPECT_EQ(shown, pos.back().lParam);
            } else if (action != ListAction::PageDown && action != ListAction::CaretDown) {
                EXPECT_TRUE(pos.empty());
            }
            EXPECT_TRUE(HorzNotes(bed).empty());
            EXPECT_EQ(100, bed.rec()->horzOffset);
            EXPECT_EQ(100, BarInfo(bed.horzScroll(), SB_HORZ).nPos);

            // An arrow click moves one line from where the list is.
            if (shown == 0) continue;
            bed.ClearNotes();
            VScroll(bed, SB_LINEUP);
            EXPECT_EQ(shown - 1, bed.rec()->topIndex);
            EXPECT_EQ(shown - 1, ListTop(bed));
            EXPECT_EQ((NoteList{{DEN_VSCROLLPOS, shown - 1}}), VertNotes(bed));
            EXPECT_EQ(shown - 1, BarInfo(bed.vertScroll(), SB_VERT).nPos);
        }
        // Every kind of action above moved the list at least once.
        EXPECT_GE(moves, 8);
    }
}

// New lines and a re-sort keep the notifications they always send, once each
// and in their order; the position they report is where the list box is.
TEST(Scrolling, ListingAndResortReportTheLineShown) {
    for (BarMode mode : kModes) {
        VersionPatch version(mode);
        TwelveLineView view(100);
        HostBed& bed = view.bed;
        Perform(bed, ListAction::End);
        ASSERT_EQ(88, bed.rec()->topIndex);

        // Continues at index 100 and brings the list to 150 entries, hence the ranges below: 149
        // with a page, 150 - 12 = 138 without one.
        bed.AddChunk(NumberedEntries(50), 100);
        bed.ClearNotes();
        bed.Send(DEM_NEWDATA);
        ASSERT_EQ(150, bed.rec()->entryCount);
        NoteList expected = {{DEN_VSCROLLENABLE, 1}};
        if (mode == BarMode::PageSize) expected.push_back({DEN_VSCROLLPAGE, 12});
        expected.push_back({DEN_VSCROLLRANGE, Range(mode == BarMode::PageSize ? 149 : 138)});
        // Taken from the list box after the listing, so the test demands that report and list
        // agree without fixing which line that is.
        expected.push_back({DEN_VSCROLLPOS, ListTop(bed)});
        EXPECT_EQ(expected, VertNotes(bed)) << ModeName(mode);
        EXPECT_EQ(ListTop(bed), bed.rec()->topIndex);

        Perform(bed, ListAction::End);
        ASSERT_EQ(138, bed.rec()->topIndex);
        bed.ClearNotes();
        // The new value is stored first; the message that follows only names the option that
        // changed.
        bed.SetOption(OPT_ARCSORT, SORT_NAME);
        bed.Send(DEM_OPTIONCHANGED, 0, OPT_ARCSORT);
        // A re-sort leaves the number of entries alone, so no enable, page or range notification
        // is expected, just the position.
        EXPECT_EQ((NoteList{{DEN_VSCROLLPOS, ListTop(bed)}}), VertNotes(bed)) << ModeName(mode);
        EXPECT_EQ(ListTop(bed), bed.rec()->topIndex);
        EXPECT_EQ(ListTop(bed), BarInfo(bed.vertScroll(), SB_VERT).nPos);
        // The position comes before the horizontal one, as it always has.
        ASSERT_GE(bed.notes.size(), 2u);
        // The filtered lists lose the order between the two directions, so the last two raw
        // notifications are compared. The size check above keeps the subtraction from wrapping
        // round.
        EXPECT_EQ((UINT)DEN_VSCROLLPOS, bed.notes[bed.notes.size() - 2].msg);
        EXPECT_EQ((UINT)DEN_HSCROLLPOS, bed.notes.back().msg);
    }
}
