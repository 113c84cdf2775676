// Entry lookups through the engine: the host is asked to read further exactly
// once per failed lookup while the section is incomplete, and never after.
#include <gtest/gtest.h>

#include "tests/wine/host_bed.h"

namespace {

// Compares two entries by name through the engine: two lookups.
int16_t CompareByName(HostBed& bed, int32_t a, int32_t b) {
    COMPAREITEMSTRUCT c = {};
    c.CtlType = ODT_LISTBOX;
    c.CtlID = LIST_BOX_ID;
    c.hwndItem = bed.listBox();
    c.itemID1 = 0;
    c.itemData1 = (ULONG_PTR)a;
    c.itemID2 = 1;
    c.itemData2 = (ULONG_PTR)b;
    return (int16_t)bed.Send(WM_COMPAREITEM, LIST_BOX_ID, (LPARAM)&c);
}

}  // namespace

TEST(EntryAccess, ReadAheadOncePerFailedLookupWhileIncomplete) {
    struct Case {
        const char* what;
        int32_t a, b;
        int expectedReadAheads;
        int16_t answer;
    } cases[] = {
        {"both found", 0, 2, 0, -1},
        {"one beyond every row", 0, 7, 1, 1},       // the missing name reads as empty
        {"both missing", 7, -3, 2, 0},
        {"below the first row", -1, 1, 1, -1},
    };
    for (const Case& c : cases) {
        HostBed bed;
        bed.AddChunk({{"a"}, {"b"}, {"c"}}, 0);
        bed.Open(SORT_NAME);
        bed.readAheadCalls = 0;
        EXPECT_EQ(c.answer, CompareByName(bed, c.a, c.b)) << c.what;
        EXPECT_EQ(c.expectedReadAheads, bed.readAheadCalls) << c.what;

        // Once the section is complete, failed lookups ask nothing.
        bed.SetSectionFlags(1);
        bed.Send(DEM_NEWDATA);
        bed.readAheadCalls = 0;
        CompareByName(bed, c.a, c.b);
        EXPECT_EQ(0, bed.readAheadCalls) << c.what;
    }
}

TEST(EntryAccess, ReadAheadCanDeliverTheMissingChunk) {
    HostBed bed;
    bed.AddChunk({{"m"}, {"n"}}, 0);
    bed.Open(SORT_NAME);
    bed.onReadAhead = [](HostBed& b) {
        if (b.readAheadCalls == 1) {
            b.AddChunk({{"a"}, {"z"}}, 2);
            b.Send(DEM_NEWDATA);
        }
    };
    // The lookup of entry 2 fails, the host delivers its chunk: it is listed and
    // found by the next lookup.
    CompareByName(bed, 2, 0);
    EXPECT_EQ(1, bed.readAheadCalls);
    EXPECT_EQ((std::vector<int32_t>{2, 0, 1, 3}), bed.ListedEntries());
    bed.readAheadCalls = 0;
    EXPECT_EQ(-1, CompareByName(bed, 2, 0));
    EXPECT_EQ(0, bed.readAheadCalls);
}

TEST(EntryAccess, NothingListedMeansEveryLookupFails) {
    HostBed bed;
    bed.AddChunk({{"a"}}, 0, 0);  // present, but its row does not allow listing
    bed.Open(SORT_NAME);
    EXPECT_EQ(-1, bed.rec()->lastChunk);
    bed.readAheadCalls = 0;
    EXPECT_EQ(0, CompareByName(bed, 0, 0));
    EXPECT_EQ(2, bed.readAheadCalls);
}

TEST(EntryAccess, MalformedChunksReadAsMissing) {
    // Chunks whose offsets point anywhere: the engine lists the entries, and
    // comparing them reads nothing outside the chunk (the names read as empty).
    HostBed bed;
    std::vector<uint8_t> junk(4096, 0xEE);
    bed.AddRawChunk(junk, 0, 3);
    std::vector<uint8_t> inverted = BuildChunk({{"x"}}, 4);
    bed.AddRawChunk(inverted, 9, 4);  // first above last: no lines
    bed.Open(SORT_NAME);
    EXPECT_EQ(4u, bed.ListedEntries().size());
    EXPECT_EQ(1, bed.rec()->lastChunk);
    EXPECT_EQ(0, CompareByName(bed, 0, 3));
}
