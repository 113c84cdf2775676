// The demo archive as the engine's reader sees it: every field of every entry
// reads back from the chunks, the numbering stays within 16 bits, and the
// extracted data is the same however it is cut into pieces.
#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "host/formats/demo_entries.h"
#include "model/entry_record.h"
#include "vovav/protocol.h"

namespace {

std::string Text(const EntryRange& r, uint8_t tag) {
    uint8_t buf[300] = {};
    int16_t n = ReadEntryField(r, buf, tag, 1);
    return n > 0 ? std::string((const char*)buf, (size_t)n) : std::string();
}

uint32_t Number(const EntryRange& r, uint8_t tag, int16_t* length) {
    uint8_t buf[300] = {};
    *length = ReadEntryField(r, buf, tag, 0);
    return *length == 2 ? ReadU16(buf) : *length == 4 ? ReadU32(buf) : 0xDEADBEEF;
}

struct Chunked {
    std::vector<std::vector<uint8_t>> chunks;
    std::vector<int16_t> first, last;
};

Chunked ChunkAll(uint32_t total) {
    Chunked out;
    DemoChunker chunker;
    DemoChunkerReset(&chunker, total);
    ChunkBuilder chunk;
    while (DemoNextChunk(&chunker, &chunk)) {
        out.chunks.emplace_back(chunk.bytes, chunk.bytes + KIT_CHUNK_SIZE);
        out.first.push_back(chunk.firstEntry);
        out.last.push_back(ChunkLastEntry(&chunk));
    }
    return out;
}

}  // namespace

// Every field of every entry, the last entry of each chunk included (its end is
// found by scanning for 0xFF 0xFF), reads back as generated.
TEST(DemoEntries, EveryFieldReadsBackThroughTheChunks) {
    const uint32_t total = 3000;
    Chunked c = ChunkAll(total);
    ASSERT_GT(c.chunks.size(), 10u);
    int32_t expectedFirst = 0;
    for (size_t k = 0; k < c.chunks.size(); k++) {
        ASSERT_EQ(expectedFirst, c.first[k]);
        ASSERT_GE(c.last[k], c.first[k]);
        for (int32_t e = c.first[k]; e <= c.last[k]; e++) {
            EntryRange r = RecordRange(c.chunks[k].data(), c.first[k], c.last[k], (int16_t)e);
            DemoEntry want;
            DemoEntryAt((uint32_t)e, &want);
            SCOPED_TRACE(e);
            EXPECT_EQ(want.name, Text(r, ARCF_NAME));
            EXPECT_EQ(want.path, Text(r, ARCF_PATH));
            EXPECT_EQ(want.text, Text(r, ARCF_TEXT));
            int16_t n;
            EXPECT_EQ(want.date, Number(r, ARCF_DATE, &n));
            EXPECT_EQ(want.time, Number(r, ARCF_TIME, &n));
            EXPECT_EQ(want.code, Number(r, ARCF_CODE, &n));
            EXPECT_EQ(want.size, Number(r, ARCF_SIZE, &n));
            EXPECT_EQ(4, n);
        }
        expectedFirst = c.last[k] + 1;
    }
    EXPECT_EQ((int32_t)total, expectedFirst);

    // The reserved size as the last record of a chunk: its 0xFF 0xFF bytes end
    // the record's range, yet no field is lost because the size comes last.
    DemoEntry reserved;
    DemoEntryAt(DEMO_RESERVED_ENTRY, &reserved);
    RecordBuilder record;
    DemoRecord(reserved, &record);
    ChunkBuilder alone;
    ChunkReset(&alone, DEMO_RESERVED_ENTRY);
    ASSERT_TRUE(ChunkAddRecord(&alone, &record));
    ChunkFinish(&alone);
    EntryRange r = RecordRange(alone.bytes, DEMO_RESERVED_ENTRY, DEMO_RESERVED_ENTRY, DEMO_RESERVED_ENTRY);
    int16_t n;
    EXPECT_EQ(reserved.name, Text(r, ARCF_NAME));
    EXPECT_EQ(reserved.code, Number(r, ARCF_CODE, &n));
    EXPECT_EQ(0xFFFFFFFFu, Number(r, ARCF_SIZE, &n));
}

// What the demo is there to show: all six codes, directories with '/', top-level
// entries, free texts, one reserved size, distinct names and dates that the
// six-bit year of the list can show.
TEST(DemoEntries, CoversWhatTheListShows) {
    std::set<uint16_t> codes;
    std::set<std::string> names;
    int reserved = 0, nested = 0, topLevel = 0, texts = 0;
    for (uint32_t i = 0; i < 3000; i++) {
        DemoEntry e;
        DemoEntryAt(i, &e);
        codes.insert(e.code);
        names.insert(e.name);
        if (e.size == 0xFFFFFFFFu) reserved++;
        if (strchr(e.path, '/')) nested++;
        if (!e.path[0]) topLevel++;
        if (e.text[0]) texts++;
        uint32_t month = (e.date >> 5) & 15, day = e.date & 31, years = e.date >> 9;
        EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && years < 64) << i;
        EXPECT_LT(e.time >> 11, 24) << i;
        EXPECT_LT((e.time >> 5) & 63, 60) << i;
    }
    EXPECT_EQ((std::set<uint16_t>{0, 1, 2, 3, 4, 5}), codes);
    EXPECT_EQ(3000u, names.size());
    EXPECT_EQ(1, reserved);
    EXPECT_GT(nested, 0);
    EXPECT_GT(topLevel, 0);
    EXPECT_GT(texts, 0);
}

// More entries than 16-bit numbers hold: the demo stops at 32,767 entries, so no
// chunk carries a negative or wrapped entry number.
TEST(DemoEntries, NumberingStopsAtTheSixteenBitLimit) {
    Chunked c = ChunkAll(40000);
    ASSERT_FALSE(c.chunks.empty());
    EXPECT_EQ(32766, c.last.back());
    for (size_t k = 1; k < c.chunks.size(); k++) EXPECT_EQ(c.last[k - 1] + 1, c.first[k]);
}

TEST(DemoEntries, ContentIsTheSameInAnyPieces) {
    const uint32_t size = 1000;
    std::vector<uint8_t> whole(size);
    DemoContent(42, 0, whole.data(), size);
    EXPECT_EQ(0, memcmp(whole.data(), "Demo entry 00042, line 000000000.", 33));
    EXPECT_EQ('\n', whole[63]);
    const uint32_t cuts[][2] = {{0, 1}, {1, 62}, {63, 2}, {60, 200}, {999, 1}, {128, 64}};
    for (const auto& cut : cuts) {
        std::vector<uint8_t> part(cut[1]);
        DemoContent(42, cut[0], part.data(), cut[1]);
        EXPECT_EQ(0, memcmp(part.data(), whole.data() + cut[0], cut[1])) << cut[0] << "+" << cut[1];
    }
}
