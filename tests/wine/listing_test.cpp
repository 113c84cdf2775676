// Opening a view, listing chunks as they arrive, closing, and the sort orders.
#include <gtest/gtest.h>

#include "tests/wine/host_bed.h"
#include "tests/wine/iat_patch.h"
#include "tests/wine/scroll_bed.h"

namespace {

TestEntry Sized(const char* name, int64_t size, int date = -1, int time = -1) {
    TestEntry e;
    e.name = name;
    e.size = size;
    e.date = date;
    e.time = time;
    return e;
}

}  // namespace

TEST(Lifecycle, OpenWithNoChunkThenNewData) {
    HostBed bed;
    bed.Open();
    EXPECT_EQ(0, bed.rec()->chunkCount);
    EXPECT_EQ(-1, bed.rec()->lastChunk);
    EXPECT_TRUE(bed.ListedEntries().empty());
    ASSERT_FALSE(bed.NotesOf(DEN_SELECTION).empty());
    EXPECT_EQ(0u, bed.NotesOf(DEN_SELECTION).back().wParam);

    bed.AddChunk(NamedEntries({"one", "two"}), 0);
    bed.ClearNotes();
    EXPECT_EQ(0, bed.Send(DEM_NEWDATA));
    EXPECT_EQ((std::vector<int32_t>{0, 1}), bed.ListedEntries());
    EXPECT_EQ(0, bed.rec()->lastChunk);
    EXPECT_EQ(1, bed.rec()->chunkCount);
    EXPECT_EQ(2, bed.rec()->entryCount);
    // The vertical range and position are reported after new data.
    EXPECT_FALSE(bed.NotesOf(DEN_VSCROLLENABLE).empty());
    EXPECT_FALSE(bed.NotesOf(DEN_VSCROLLPOS).empty());

    // New data with nothing new still reports and evaluates completion.
    bed.ClearNotes();
    bed.Send(DEM_NEWDATA);
    EXPECT_EQ(2u, bed.ListedEntries().size());
    EXPECT_FALSE(bed.NotesOf(DEN_VSCROLLPOS).empty());
    EXPECT_EQ(0, bed.rec()->flags & 2);
}

TEST(Lifecycle, CompletionBits) {
    struct Case {
        uint16_t sectionFlags;
        uint16_t atOpen, atNewData;
    } cases[] = {{0, 0, 0}, {1, 2, 2}, {8, 0, 2}, {9, 2, 2}, {4, 0, 0}};
    for (const Case& c : cases) {
        HostBed bed;
        bed.SetSectionFlags(c.sectionFlags);
        bed.Open();
        EXPECT_EQ(c.atOpen, bed.rec()->flags) << c.sectionFlags;
        bed.Send(DEM_NEWDATA);
        EXPECT_EQ(c.atNewData, bed.rec()->flags) << c.sectionFlags;
    }
}

TEST(Lifecycle, RowBecomingListableLater) {
    HostBed bed;
    bed.AddChunk(NamedEntries({"a", "b"}), 0, 0);
    bed.Open();
    EXPECT_TRUE(bed.ListedEntries().empty());
    EXPECT_EQ(-1, bed.rec()->lastChunk);
    bed.Send(DEM_NEWDATA);
    EXPECT_TRUE(bed.ListedEntries().empty());
    bed.SetRowFlags(0, 8);
    bed.Send(DEM_NEWDATA);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), bed.ListedEntries());
}

// A host that hands out a block shorter than a chunk: nothing of it is
// listed, as if its row did not allow it yet, until a whole chunk comes.
namespace {
HGLOBAL g_shortChunk;
void*(__cdecl* g_realGetChunk)(uint32_t, uint32_t, uint32_t);

void* __cdecl ShortChunk(uint32_t section, uint32_t chunk, uint32_t filter) {
    return g_shortChunk ? g_shortChunk : g_realGetChunk(section, chunk, filter);
}
}  // namespace

TEST(Lifecycle, ShortChunkBlockIsNotListed) {
    HostBed bed;
    bed.AddChunk(NamedEntries({"a", "b"}), 0);
    ImportPatch patch(EngineModule(), "QTVCH.dll", "CHGetChunk", (void*)ShortChunk);
    ASSERT_TRUE(patch.ok());
    g_realGetChunk = (decltype(g_realGetChunk))patch.original();
    g_shortChunk = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
    bed.Open(SORT_NAME);
    EXPECT_TRUE(bed.ListedEntries().empty());
    EXPECT_EQ(-1, bed.rec()->lastChunk);

    GlobalFree(g_shortChunk);
    g_shortChunk = nullptr;
    bed.Send(DEM_NEWDATA);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), bed.ListedEntries());
}

TEST(Lifecycle, FirstAboveLastAddsNoLineButIsListed) {
    HostBed bed;
    std::vector<uint8_t> chunk = BuildChunk(NamedEntries({"x"}), 0);
    bed.AddRawChunk(chunk, 5, 4);
    bed.AddChunk(NamedEntries({"y"}), 6);
    bed.Open();
    EXPECT_EQ((std::vector<int32_t>{6}), bed.ListedEntries());
    EXPECT_EQ(1, bed.rec()->lastChunk);
}

TEST(Lifecycle, WrongSectionTypeStopsQuietly) {
    HostBed bed;
    bed.AddChunk(NamedEntries({"a"}), 0);
    bed.SetSectionType(4);
    bed.SetOption(OPT_ARCACTION, 1);
    bed.Open();
    EXPECT_TRUE(IsWindow(bed.listBox()));
    EXPECT_TRUE(bed.ListedEntries().empty());
    EXPECT_EQ(-1, bed.rec()->lastChunk);
    EXPECT_TRUE(bed.NotesOf(DEN_SELECTION).empty());
    EXPECT_EQ(1u, bed.Option(OPT_ARCACTION));  // not reset
}

TEST(Lifecycle, OpenCreatesListAndCloseFreesIt) {
    HostBed bed(500, 300);
    bed.Open();
    ArchiveDisplay* r = bed.rec();
    HWND list = r->listBox;
    ASSERT_TRUE(IsWindow(list));
    EXPECT_EQ(bed.display(), GetParent(list));
    EXPECT_EQ(LIST_BOX_ID, GetDlgCtrlID(list));
    EXPECT_EQ(0x54000D13u, (uint32_t)GetWindowLongA(list, GWL_STYLE) & 0xFFFF0FFFu);
    EXPECT_EQ(1280u, GlobalSize(r->fieldBuffer));
    EXPECT_EQ(1280u, GlobalSize(r->selectionBuf));
    EXPECT_EQ(1280u, r->selectionCap);
    EXPECT_EQ(2048u, GlobalSize(r->itemMetrics));
    EXPECT_EQ(20u, GlobalSize(r->extractRequest));
    // The line width kept for measuring is at least 600.
    uint16_t* metrics = (uint16_t*)GlobalLock(r->itemMetrics);
    EXPECT_EQ(r->textHeight + 4, metrics[0]);
    EXPECT_EQ(600, metrics[1]);
    GlobalUnlock(r->itemMetrics);
    EXPECT_EQ(r->textHeight + 4, r->itemHeight);
    EXPECT_EQ(500, r->clientWidth);
    EXPECT_EQ(300, r->clientHeight);

    bed.Close();
    EXPECT_FALSE(IsWindow(list));
    // A second close is harmless.
    EXPECT_EQ(0, bed.Send(DEM_CLOSEDISPLAY));
    EXPECT_EQ(0, bed.Send(0x0535));
}

TEST(Lifecycle, AlternativeCloseMessage) {
    HostBed bed;
    bed.Open();
    HWND list = bed.listBox();
    EXPECT_EQ(0, bed.Send(0x0535));
    EXPECT_FALSE(IsWindow(list));
}

namespace {

HWND WINAPI FailingCreateWindowExA(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE,
                                   LPVOID) {
    return nullptr;
}

HGLOBAL g_failAllocationAt;
int g_allocations;
HGLOBAL WINAPI CountingGlobalAlloc(UINT flags, SIZE_T bytes) {
    if (++g_allocations == (int)(intptr_t)g_failAllocationAt) return nullptr;
    return GlobalAlloc(flags, bytes);
}

}  // namespace

TEST(Lifecycle, FailedListWindowEndsTheOpenSafely) {
    {
        HostBed bed;
        bed.AddChunk(NamedEntries({"a"}), 0);
        ImportPatch patch(EngineModule(), "user32.dll", "CreateWindowExA", (void*)FailingCreateWindowExA);
        ASSERT_TRUE(patch.ok());
        bed.Open();
        EXPECT_EQ(nullptr, bed.rec()->listBox);
        EXPECT_EQ(nullptr, bed.rec()->fieldBuffer);
        EXPECT_TRUE(bed.NotesOf(DEN_SELECTION).empty());
        // Messages after the failed open, and the close, touch nothing freed.
        bed.Send(DEM_NEWDATA);
        bed.Send(DEM_SELECTALL);
        bed.Close();
        bed.Close();
    }
    for (int failAt = 1; failAt <= 4; failAt++) {
        HostBed bed;
        g_allocations = 0;
        g_failAllocationAt = (HGLOBAL)(intptr_t)failAt;
        ImportPatch patch(EngineModule(), "kernel32.dll", "GlobalAlloc", (void*)CountingGlobalAlloc);
        ASSERT_TRUE(patch.ok());
        bed.Open();
        EXPECT_EQ(nullptr, bed.rec()->fieldBuffer) << failAt;
        EXPECT_EQ(nullptr, bed.rec()->extractRequest) << failAt;
        bed.Close();
    }
}

TEST(Listing, InternalOrderWhateverTheArrival) {
    HostBed bed;
    bed.Open(SORT_INTERNAL);
    // Chunks arrive one message at a time, holding ever smaller entry numbers.
    int16_t firsts[] = {20, 10, 0};
    for (int16_t first : firsts) {
        std::vector<TestEntry> entries = NamedEntries({"x", "y"});
        bed.AddChunk(entries, first);
        bed.Send(DEM_NEWDATA);
    }
    EXPECT_EQ((std::vector<int32_t>{0, 1, 10, 11, 20, 21}), bed.ListedEntries());
    EXPECT_EQ(2, bed.rec()->lastChunk);
}

TEST(Listing, ListingResumesAfterTheLastListedChunk) {
    HostBed bed;
    bed.Open(SORT_INTERNAL);
    bed.AddChunk(NamedEntries({"c0", "c1"}), 0);
    bed.AddChunk(NamedEntries({"c2", "c3"}), 2, 0);
    bed.Send(DEM_NEWDATA);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), bed.ListedEntries());
    EXPECT_EQ(0, bed.rec()->lastChunk);
    EXPECT_EQ(2, bed.rec()->chunkCount);
    bed.SetRowFlags(1, 8);
    bed.Send(DEM_NEWDATA);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), bed.ListedEntries());
}

TEST(Listing, ReverseNumberedChunksStillShowInEntryOrder) {
    HostBed bed;
    bed.AddChunk(NamedEntries({"late"}), 10);
    bed.AddChunk(NamedEntries({"early"}), -5);
    bed.Open(SORT_INTERNAL);
    EXPECT_EQ((std::vector<int32_t>{-5, 10}), bed.ListedEntries());
}

TEST(Listing, RedrawIsOffWhileAChunksLinesGoIn) {
    HostBed bed;
    bed.AddChunk(NamedEntries({"a", "b", "c"}), 0);
    static std::vector<std::pair<UINT, WPARAM>> sent;
    sent.clear();
    struct Spy {
        static LRESULT WINAPI Send(HWND h, UINT m, WPARAM w, LPARAM l) {
            if (m == WM_SETREDRAW || m == LB_ADDSTRING) sent.push_back({m, w});
            return SendMessageA(h, m, w, l);
        }
    };
    ImportPatch patch(EngineModule(), "user32.dll", "SendMessageA", (void*)Spy::Send);
    bed.Open();
    std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_SETREDRAW, 0}, {LB_ADDSTRING, 0}, {LB_ADDSTRING, 0}, {LB_ADDSTRING, 0}, {WM_SETREDRAW, 1}};
    EXPECT_EQ(expected, sent);
}

// What the listing of new chunks asks of the window system: the question
// about the queue's state, the looks at the queue, the validation and the
// repaint of the list box.
struct PaintCalls {
    static int states, peeks, validates, invalidates, updates;
    static DWORD WINAPI State(UINT flags) {
        states++;
        return GetQueueStatus(flags);
    }
    static BOOL WINAPI Peek(MSG* m, HWND h, UINT lo, UINT hi, UINT flags) {
        peeks++;
        return PeekMessageA(m, h, lo, hi, flags);
    }
    static BOOL WINAPI Validate(HWND h, const RECT* r) {
        validates++;
        return ValidateRect(h, r);
    }
    static BOOL WINAPI Invalidate(HWND h, const RECT* r, BOOL erase) {
        invalidates++;
        return InvalidateRect(h, r, erase);
    }
    static BOOL WINAPI Update(HWND h) {
        updates++;
        return UpdateWindow(h);
    }
};
int PaintCalls::states, PaintCalls::peeks, PaintCalls::validates, PaintCalls::invalidates, PaintCalls::updates;

// Lines drawn in the display window, counted on their way to the engine.
WNDPROC g_drawnDisplayProc;
int g_linesDrawn;
LRESULT CALLBACK CountDrawnLines(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DRAWITEM) g_linesDrawn++;
    return CallWindowProcA(g_drawnDisplayProc, h, m, w, l);
}

// A host that lists without showing the view (a scripted run) gets the same
// lines without the queue looks and repaints that cost a round trip to the
// window server per chunk; once shown, the list is drawn whole. On the screen
// each chunk repaints in every order, and validates the list box unless a
// paint of it or a drawing request of the display window waits: the two
// looks for them are made whenever the queue holds a paint, a posted or a
// sent message, and left out when it holds none (they could find nothing).
TEST(Listing, AListNotOnTheScreenIsPaintedWhenShown) {
    // What waits in the queue when the new chunks come: nothing, a paint of
    // the list box, or a message the looks do not look for. (A drawing
    // request cannot be posted: it carries a pointer.)
    enum class Waiting { NOTHING, LIST_PAINT, OTHER_MESSAGE };
    struct Case {
        bool shown;
        Waiting waiting;
        int peeks, validates;  // for the two chunks
    } cases[] = {
        {false, Waiting::NOTHING, 0, 0},
        {true, Waiting::NOTHING, 0, 2},
        // The first chunk's repaint takes the waiting paint; the second finds
        // nothing waiting.
        {true, Waiting::LIST_PAINT, 1, 1},
        {true, Waiting::OTHER_MESSAGE, 4, 2},
    };
    const UINT kOtherMessage = WM_APP + 5;
    for (uint32_t order : {(uint32_t)SORT_INTERNAL, (uint32_t)SORT_NAME}) {
        for (const Case& c : cases) {
            HostBed bed;
            if (!c.shown) ShowWindow(bed.parent(), SW_HIDE);
            bed.Open(order);
            bed.Pump();
            bed.AddChunk(NamedEntries({"c", "a", "b"}), 0);
            bed.AddChunk(NamedEntries({"e", "d"}), 3);
            if (c.waiting == Waiting::LIST_PAINT) InvalidateRect(bed.listBox(), nullptr, TRUE);
            if (c.waiting == Waiting::OTHER_MESSAGE) PostMessageA(bed.parent(), kOtherMessage, 0, 0);
            PaintCalls::states = PaintCalls::peeks = PaintCalls::validates = 0;
            PaintCalls::invalidates = PaintCalls::updates = 0;
            {
                ImportPatch state(EngineModule(), "user32.dll", "GetQueueStatus", (void*)PaintCalls::State);
                ImportPatch peek(EngineModule(), "user32.dll", "PeekMessageA", (void*)PaintCalls::Peek);
                ImportPatch validate(EngineModule(), "user32.dll", "ValidateRect", (void*)PaintCalls::Validate);
                ImportPatch invalidate(EngineModule(), "user32.dll", "InvalidateRect", (void*)PaintCalls::Invalidate);
                ImportPatch update(EngineModule(), "user32.dll", "UpdateWindow", (void*)PaintCalls::Update);
                ASSERT_TRUE(state.ok() && peek.ok() && validate.ok() && invalidate.ok() && update.ok());
                bed.Send(DEM_NEWDATA);
            }
            MSG m;
            EXPECT_EQ(c.waiting == Waiting::OTHER_MESSAGE,
                      PeekMessageA(&m, bed.parent(), kOtherMessage, kOtherMessage, PM_REMOVE) != FALSE);
            SCOPED_TRACE(testing::Message() << "order " << order << (c.shown ? ", shown" : ", hidden")
                                            << ", waiting " << (int)c.waiting);
            std::vector<int32_t> expected = order == SORT_NAME ? std::vector<int32_t>{1, 2, 0, 4, 3}
                                                               : std::vector<int32_t>{0, 1, 2, 3, 4};
            EXPECT_EQ(expected, bed.ListedEntries());
            EXPECT_EQ(c.peeks, PaintCalls::peeks);
            EXPECT_EQ(c.validates, PaintCalls::validates);
            if (c.shown) {
                // One question about the queue and a repaint per chunk.
                EXPECT_EQ(2, PaintCalls::states);
                EXPECT_EQ(2, PaintCalls::invalidates);
                EXPECT_EQ(2, PaintCalls::updates);
                continue;
            }
            EXPECT_EQ(0, PaintCalls::states + PaintCalls::invalidates + PaintCalls::updates);
            g_linesDrawn = 0;
            g_drawnDisplayProc =
                (WNDPROC)SetWindowLongPtrA(bed.display(), GWLP_WNDPROC, (LONG_PTR)CountDrawnLines);
            ShowWindow(bed.parent(), SW_SHOWNOACTIVATE);
            UpdateWindow(bed.parent());
            bed.Pump();
            EXPECT_EQ(5, g_linesDrawn);
            SetWindowLongPtrA(bed.display(), GWLP_WNDPROC, (LONG_PTR)g_drawnDisplayProc);
        }
    }
}

// A paint of the list box that waits while new lines go in below what it
// shows (internal order: nothing is repainted for them) is still waiting
// after every chunk, also when the host has looked at its queue since it came
// (the paint is then in the queue but no longer new): no chunk takes it for
// drawn.
TEST(Listing, AWaitingPaintOutlivesChunksListedBelowTheView) {
    HostBed bed;
    bed.Open(SORT_INTERNAL);
    bed.AddChunk(NumberedEntries(100), 0);
    bed.Send(DEM_NEWDATA);
    bed.Pump();
    bed.AddChunk(NumberedEntries(3), 100);
    bed.AddChunk(NumberedEntries(3), 103);
    bed.AddChunk(NumberedEntries(3), 106);
    InvalidateRect(bed.listBox(), nullptr, FALSE);
    GetQueueStatus(QS_ALLINPUT);
    bed.Send(DEM_NEWDATA);
    EXPECT_EQ(109u, bed.ListedEntries().size());
    EXPECT_TRUE(GetUpdateRect(bed.listBox(), nullptr, FALSE));
}

TEST(SortOrder, FourOrdersAndNoOrder) {
    std::vector<TestEntry> entries = {
        Sized("delta", 300, (16 << 9) | (3 << 5) | 7, (10 << 11)),
        Sized("alpha", 0xFFFFFFFF, (16 << 9) | (3 << 5) | 7, (9 << 11)),
        Sized("Charlie", 5, (70 << 9) | (1 << 5) | 1, 0),   // 2050: sorts after 1996 as unsigned
        Sized("bravo", 0x80000000, (10 << 9) | (1 << 5) | 1, 0),
        Sized("echo", 5368709120ll, (10 << 9) | (1 << 5) | 1, 60),
        Sized("foxtrot", 4294967296ll, (10 << 9) | (1 << 5) | 1, 30),
    };
    struct Case {
        uint32_t order;
        std::vector<int32_t> expected;
    } cases[] = {
        {SORT_INTERNAL, {0, 1, 2, 3, 4, 5}},
        {SORT_NAME, {1, 3, 2, 0, 4, 5}},    // by the locale's case-sensitive comparison
        // The reserved size first, then the true sizes, 2 GiB and more after
        // the smaller ones, 4 GiB and more by their whole size.
        {SORT_SIZE, {1, 2, 0, 3, 5, 4}},
        {SORT_DATETIME, {3, 5, 4, 1, 0, 2}},
    };
    for (const Case& c : cases) {
        HostBed bed;
        bed.AddChunk(entries, 0);
        bed.Open(c.order);
        EXPECT_EQ(c.expected, bed.ListedEntries()) << "order " << c.order;
        // The descending flag turns each order round, at the open and when the
        // list is sorted again in place; and back.
        std::vector<int32_t> reversed(c.expected.rbegin(), c.expected.rend());
        HostBed down;
        down.AddChunk(entries, 0);
        down.Open(c.order | SORT_DESCENDING);
        EXPECT_EQ(reversed, down.ListedEntries()) << "order " << c.order << " descending";
        bed.SetOption(OPT_ARCSORT, c.order | SORT_DESCENDING);
        bed.Send(DEM_OPTIONCHANGED, 0, OPT_ARCSORT);
        EXPECT_EQ(reversed, bed.ListedEntries()) << "order " << c.order << " re-sorted descending";
        bed.SetOption(OPT_ARCSORT, c.order);
        bed.Send(DEM_OPTIONCHANGED, 0, OPT_ARCSORT);
        EXPECT_EQ(c.expected, bed.ListedEntries()) << "order " << c.order << " re-sorted ascending";
    }
    // Chunks that arrive later go in at their place of the descending order.
    {
        HostBed bed;
        bed.AddChunk(NamedEntries({"a", "b"}), 0);
        bed.Open(SORT_INTERNAL | SORT_DESCENDING);
        bed.AddChunk(NamedEntries({"c", "d"}), 2);
        bed.Send(DEM_NEWDATA);
        EXPECT_EQ((std::vector<int32_t>{3, 2, 1, 0}), bed.ListedEntries());
    }
    // With no order every comparison is equal.
    for (uint32_t order : {0u, 5u, 0x105u, 0x100u}) {
        HostBed bed;
        bed.AddChunk(entries, 0);
        bed.Open(order);
        COMPAREITEMSTRUCT cmp = {};
        cmp.CtlType = ODT_LISTBOX;
        cmp.itemData1 = 0;
        cmp.itemData2 = 3;
        EXPECT_EQ(0, bed.Send(WM_COMPAREITEM, 0, (LPARAM)&cmp));
    }
}

TEST(SortOrder, MissingFieldsCompareAsEmptyAndZero) {
    TestEntry noName;
    noName.hasName = false;
    noName.size = 7;
    TestEntry plain;
    plain.name = "a";
    HostBed bed;
    bed.AddChunk({plain, noName}, 0);
    bed.Open(SORT_NAME);
    EXPECT_EQ((std::vector<int32_t>{1, 0}), bed.ListedEntries());
    bed.SetOption(OPT_ARCSORT, SORT_SIZE);
    bed.Send(DEM_OPTIONCHANGED, 0, OPT_ARCSORT);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), bed.ListedEntries());
}

TEST(SortOrder, ResortRebuildsAndDropsSelection) {
    HostBed bed;
    bed.AddChunk(NamedEntries({"b", "c", "a"}), 0);
    bed.Open(SORT_INTERNAL);
    bed.Send(DEM_SELECTALL);
    EXPECT_EQ(3, SendMessageA(bed.listBox(), LB_GETSELCOUNT, 0, 0));
    bed.ClearNotes();
    bed.SetOption(OPT_ARCSORT, SORT_NAME);
    EXPECT_EQ(0, bed.Send(DEM_OPTIONCHANGED, 0, OPT_ARCSORT));
    EXPECT_EQ(SORT_NAME, bed.rec()->sortOrder);
    EXPECT_EQ((std::vector<int32_t>{2, 0, 1}), bed.ListedEntries());
    EXPECT_EQ(0, SendMessageA(bed.listBox(), LB_GETSELCOUNT, 0, 0));
    EXPECT_EQ(3, bed.rec()->entryCount);
    EXPECT_TRUE(bed.NotesOf(DEN_SELECTION).empty());
    EXPECT_FALSE(bed.NotesOf(DEN_VSCROLLPOS).empty());
    EXPECT_FALSE(bed.NotesOf(DEN_HSCROLLPOS).empty());
}
