// DEM_RENDERTEXT: the selected entries as clipboard text, the growth of the
// text block and of selectionBuf, and the answers that hand over no text.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/strings/qtvlo.h"
#include "tests/support/library_numbers.h"
#include "tests/wine/host_bed.h"
#include "tests/wine/iat_patch.h"

namespace {

// What one request gave back, copied out before the block is freed so that the checks can run
// afterwards. Without a handle the text stays empty, blockSize is 0 and twoNulsAfterText is false.
struct Rendered {
    LRESULT answer;
    uint32_t handle;
    std::string text;  // up to the first of the two final 0 bytes
    SIZE_T blockSize;
    bool twoNulsAfterText;
};

// Sends DEM_RENDERTEXT with a request whose handle slot holds junk first; frees
// the block it gets, as the clipboard would once done with it.
Rendered Render(HostBed& bed, uint32_t format = 1) {
    // The format goes at offset 4 and the handle comes back at offset 8, four bytes each. With
    // 0xCC everywhere else, a handle of 0 can be read only if the engine wrote it there.
    std::vector<uint8_t> request(16, 0xCC);
    memcpy(&request[4], &format, 4);
    Rendered r = {};
    r.answer = bed.Send(DEM_RENDERTEXT, 0, (LPARAM)request.data());
    memcpy(&r.handle, &request[8], 4);
    if (r.handle) {
        HGLOBAL h = (HGLOBAL)(uintptr_t)r.handle;
        r.blockSize = GlobalSize(h);
        const char* p = (const char*)GlobalLock(h);
        if (p) {
            // The search stops at the block's end, so a text without a final 0 is not read past
            // it. The next line checks that two more bytes fit before it looks at them.
            size_t n = strnlen(p, r.blockSize);
            r.text.assign(p, n);
            r.twoNulsAfterText = n + 2 <= r.blockSize && p[n] == 0 && p[n + 1] == 0;
            GlobalUnlock(h);
        }
        // The block belongs to the receiver once its handle is handed over.
        GlobalFree(h);
    }
    return r;
}

// Lets an expected line be built from the library's own strings instead of a copy of their
// wording.
std::string Lib(uint32_t number) {
    char buf[100];
    LOGetString(number, buf, sizeof buf, 0);
    return buf;
}

// Adds count entries named after pattern with their number, in as many chunks
// as they need.
void AddNamed(HostBed& bed, int count, const char* pattern) {
    char name[300];
    snprintf(name, sizeof name, pattern, 0);
    // Budgets 3,800 bytes of a chunk at the name's length plus 8 for each entry. A 21-character
    // name costs 29, which gives 131 entries a chunk, so 340 entries take chunks of 131, 131 and
    // 78. The length is measured with number 0, so a pattern should pad its numbers when they grow
    // longer.
    int perChunk = 3800 / ((int)strlen(name) + 8);
    for (int first = 0; first < count; first += perChunk) {
        std::vector<TestEntry> chunk;
        for (int i = first; i < count && i < first + perChunk; i++) {
            snprintf(name, sizeof name, pattern, i);
            TestEntry e;
            e.name = name;
            chunk.push_back(e);
        }
        bed.AddChunk(chunk, (int16_t)first);
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            // A last line without CR LF is kept but marked, so it cannot pass for a complete one.
            out.push_back("<unterminated>" + text.substr(at));
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// Takes positions in the list box, not entry numbers, and adds them to what is selected already.
void Select(HostBed& bed, std::initializer_list<int> positions) {
    for (int p : positions) SendMessageA(bed.listBox(), LB_SETSEL, TRUE, p);
}

// Records the blocks the engine allocates and frees; can fail either call.
std::vector<HGLOBAL> g_allocated, g_freed;
bool g_failAlloc, g_failReAlloc;

// A refused allocation is not recorded, so g_allocated holds just the blocks that somebody has to
// free.
HGLOBAL WINAPI TrackingGlobalAlloc(UINT flags, SIZE_T bytes) {
    if (g_failAlloc) return nullptr;
    HGLOBAL h = GlobalAlloc(flags, bytes);
    g_allocated.push_back(h);
    return h;
}

HGLOBAL WINAPI FailingGlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags) {
    // As when the system refuses, the old block stays valid and still has to be freed by its
    // owner.
    if (g_failReAlloc) return nullptr;
    return GlobalReAlloc(h, bytes, flags);
}

HGLOBAL WINAPI TrackingGlobalFree(HGLOBAL h) {
    g_freed.push_back(h);
    return GlobalFree(h);
}

}  // namespace

TEST(TextRendering, LineOfAnEntryWithEveryField) {
    HostBed bed;
    TestEntry e;
    e.name = "readme.txt";
    // Packed as a DOS date: 16 years after 1980, month 3, day 7, shown as 03/07/96.
    e.date = (16 << 9) | (3 << 5) | 7;
    // Packed as a DOS time: hour 13, minute 5 and 4 units of two seconds, shown as 01:05:08 PM.
    e.time = (13 << 11) | (5 << 5) | 4;
    e.size = 123;
    e.code = 1;
    // The slash comes out as a backslash in the expected line.
    e.path = "docs/en";
    e.text = "first note";
    bed.AddChunk({e}, 0);
    bed.Open();
    Select(bed, {0});
    Rendered r = Render(bed);
    EXPECT_EQ(1, r.answer);
    EXPECT_EQ("readme.txt\t03/07/96\t01:05:08 PM\t123" + Lib(TEXT_SIZE_UNIT) + "\t" + Lib(TEXT_CODE_0 + 1) +
                  "\tdocs\\en\tfirst note\r\n",
              r.text);
    EXPECT_TRUE(r.twoNulsAfterText);
    EXPECT_EQ(1024u, r.blockSize);
}

TEST(TextRendering, SelectedLinesInTheOrderShown) {
    // Entry numbers and name order disagree; the text follows the list.
    const char* names[] = {"kiwi", "apple", "mango", "fig", "banana", "lemon", "cherry", "date", "grape", "olive"};
    std::vector<TestEntry> entries;
    for (const char* n : names) {
        TestEntry e;
        e.name = n;
        entries.push_back(e);
    }
    for (uint32_t order : {SORT_INTERNAL, SORT_NAME}) {
        HostBed bed;
        bed.AddChunk(entries, 0);
        bed.Open(order);
        // Selected out of order on purpose: the lines must come by position, 2, 5, 9, not in the
        // order of selecting.
        Select(bed, {9, 2, 5});
        std::vector<int32_t> shown = bed.ListedEntries();
        ASSERT_EQ(10u, shown.size());
        std::vector<std::string> expected;
        // shown turns a position into an entry number, which indexes names. In name order,
        // positions 2, 5 and 9 are cherry, grape and olive. An entry with nothing but a name gives
        // the name and one tab.
        for (int p : {2, 5, 9}) expected.push_back(std::string(names[shown[p]]) + "\t");
        Rendered r = Render(bed);
        EXPECT_EQ(1, r.answer);
        EXPECT_EQ(expected, Lines(r.text)) << "sort order " << order;
    }
}

TEST(TextRendering, LongSelectionGrowsTheBlockAndTheSelectionBuffer) {
    HostBed bed;
    AddNamed(bed, 340, "a-long-entry-name-%03d");
    bed.Open();
    bed.Send(DEM_SELECTALL);
    Rendered r = Render(bed);
    EXPECT_EQ(1, r.answer);
    // Four bytes for each selected entry, 1,360 in all.
    EXPECT_GE(bed.rec()->selectionCap, 4u * 340);
    std::vector<std::string> lines = Lines(r.text);
    ASSERT_EQ(340u, lines.size());
    EXPECT_EQ("a-long-entry-name-000\t", lines.front());
    EXPECT_EQ("a-long-entry-name-339\t", lines.back());
    EXPECT_GT(r.text.size(), 1024u * 4);
    // 340 lines of 24 bytes and the 128 bytes kept free behind the last: nine
    // steps of 1,024, whatever room the block took while it grew.
    EXPECT_EQ(8160u, r.text.size());
    // Eight steps, 8,192 bytes, would hold the 8,160 of text but not the 128 spare bytes as well.
    EXPECT_EQ(9u * 1024, r.blockSize);
    EXPECT_TRUE(r.twoNulsAfterText);
}

TEST(TextRendering, AnswersThatHandOverNoText) {
    struct Case {
        const char* what;
        uint32_t format;
        bool select;
        uint16_t busy;
        LRESULT answer;
        // Checked apart from the answer, because a running extraction answers 1 and hands over a
        // block whose text is empty.
        bool block;
    } cases[] = {
        {"bitmap format", 2, true, 0, 0, false},
        {"nothing selected", 1, false, 0, 0, false},
        {"extraction running", 1, true, 1, 1, true},
    };
    for (const Case& c : cases) {
        HostBed bed;
        AddNamed(bed, 3, "e%d");
        bed.Open();
        if (c.select) Select(bed, {0, 1});
        bed.rec()->busy = c.busy;
        Rendered r = Render(bed, c.format);
        // Put back at once, so that the bed is torn down with an idle view.
        bed.rec()->busy = 0;
        EXPECT_EQ(c.answer, r.answer) << c.what;
        EXPECT_EQ(c.block, r.handle != 0) << c.what;
        if (c.block) {
            // The block of an empty text: zero-filled throughout.
            EXPECT_EQ("", r.text) << c.what;
            EXPECT_EQ(1024u, r.blockSize) << c.what;
        }
    }
}

TEST(TextRendering, FailuresHandOverNoPartialText) {
    struct Case {
        const char* what;
        int entries;
        const char* pattern;
        bool failAlloc, failReAlloc;
    } cases[] = {
        {"first block", 3, "e%d", true, false},
        {"selectionBuf growth", 340, "e%03d", false, true},
        {"text block growth", 12, "a-long-name-%03d-................................................................"
                                  "..................................................", false, true},
    };
    for (const Case& c : cases) {
        HostBed bed;
        AddNamed(bed, c.entries, c.pattern);
        bed.Open();
        bed.Send(DEM_SELECTALL);
        g_allocated.clear();
        g_freed.clear();
        g_failAlloc = c.failAlloc;
        g_failReAlloc = c.failReAlloc;
        Rendered r;
        {
            // The patches live only in this scope, around the one request, so blocks from opening
            // the view are not recorded and the second request below meets the real functions.
            ImportPatch alloc(EngineModule(), "kernel32.dll", "GlobalAlloc", (void*)TrackingGlobalAlloc);
            ImportPatch realloc(EngineModule(), "kernel32.dll", "GlobalReAlloc", (void*)FailingGlobalReAlloc);
            ImportPatch release(EngineModule(), "kernel32.dll", "GlobalFree", (void*)TrackingGlobalFree);
            ASSERT_TRUE(alloc.ok() && realloc.ok() && release.ok());
            r = Render(bed);
        }
        g_failAlloc = g_failReAlloc = false;
        EXPECT_EQ(0, r.answer) << c.what;
        EXPECT_EQ(0u, r.handle) << c.what;
        // A text block that was allocated went back to the system.
        for (HGLOBAL h : g_allocated)
            EXPECT_NE(g_freed.end(), std::find(g_freed.begin(), g_freed.end(), h)) << c.what;
        // The view is intact: with the allocator back, the text is whole.
        Rendered again = Render(bed);
        EXPECT_EQ(1, again.answer) << c.what;
        EXPECT_EQ((size_t)c.entries, Lines(again.text).size()) << c.what;
    }
}
