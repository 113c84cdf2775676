// Reading records and fields out of chunks, and finding an entry's chunk row.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/formats/chunk_builder.h"
#include "model/entry_record.h"
#include "vovav/protocol.h"

namespace {

struct Field {
    uint8_t tag;
    std::string data;
};
typedef std::vector<Field> Record;

// A chunk laid out by the kit's builder, records numbered from first.
std::vector<uint8_t> MakeChunk(const std::vector<Record>& records, int16_t first = 0) {
    ChunkBuilder c;
    ChunkReset(&c, first);
    for (const Record& rec : records) {
        RecordBuilder r;
        RecordReset(&r);
        for (const Field& f : rec) RecordAddField(&r, f.tag, f.data.data(), f.data.size());
        EXPECT_TRUE(ChunkAddRecord(&c, &r));
    }
    ChunkFinish(&c);
    return std::vector<uint8_t>(c.bytes, c.bytes + KIT_CHUNK_SIZE);
}

std::string Read(const EntryRange& r, uint8_t tag, int16_t* length = nullptr) {
    uint8_t buf[300];
    memset(buf, 'x', sizeof buf);
    int16_t n = ReadEntryField(r, buf, tag, 1);
    if (length) *length = n;
    if (n == 0 && buf[0] == 'x') return "<missing>";
    return std::string((const char*)buf);
}

void SetU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}

}  // namespace

TEST(RecordRange, RecordsOfAChunk) {
    std::vector<uint8_t> chunk = MakeChunk({{{ARCF_NAME, "alpha"}}, {{ARCF_NAME, "beta"}}, {{ARCF_NAME, "gamma"}}}, 10);
    // First entry's offset sits in the chunk's last two bytes.
    EXPECT_EQ(0, chunk[0xFFE] | (chunk[0xFFF] << 8));
    struct Case {
        int16_t entry;
        const char* name;
    } cases[] = {{10, "alpha"}, {11, "beta"}, {12, "gamma"}, {9, "<missing>"}, {13, "<missing>"}};
    for (const Case& c : cases) {
        EntryRange r = RecordRange(chunk.data(), 10, 12, c.entry);
        EXPECT_EQ(c.name, Read(r, ARCF_NAME)) << "entry " << c.entry;
    }
}

TEST(RecordRange, SingleEntryChunkEndsAtTerminator) {
    std::vector<uint8_t> chunk = MakeChunk({{{ARCF_NAME, "only"}, {ARCF_PATH, "dir"}}});
    EntryRange r = RecordRange(chunk.data(), 0, 0, 0);
    EXPECT_EQ(chunk.data(), r.start);
    // The end is the second byte of the terminator pair.
    EXPECT_EQ(chunk.data() + 4 + 4 + 4 + 3 + 1, r.end);
    EXPECT_EQ("dir", Read(r, ARCF_PATH));
}

// The table of field-reading cases: duplicates, empty fields, a 0xFF 0xFF pair
// inside the chunk's last record.
TEST(ReadEntryField, FieldCases) {
    std::string ffData = std::string("a\xFF\xFF" "b", 4);
    std::vector<uint8_t> chunk = MakeChunk({
        {{ARCF_NAME, "first"}, {ARCF_NAME, "second"}, {ARCF_TEXT, ""}},
        {{ARCF_PATH, "p"}, {ARCF_NAME, ffData}, {ARCF_TEXT, "after"}},
    });
    EntryRange r0 = RecordRange(chunk.data(), 0, 1, 0);
    EntryRange r1 = RecordRange(chunk.data(), 0, 1, 1);

    EXPECT_EQ("first", Read(r0, ARCF_NAME));  // the first of two tags wins
    int16_t n = -1;
    EXPECT_EQ("", Read(r0, ARCF_TEXT, &n));   // zero length: empty text, result 0
    EXPECT_EQ(0, n);
    EXPECT_EQ("<missing>", Read(r0, ARCF_PATH));

    // The last record ends at the first 0xFF 0xFF pair: the field holding the
    // pair is still copied whole, the field after it is not found.
    uint8_t buf[300];
    EXPECT_EQ(4, ReadEntryField(r1, buf, ARCF_NAME, 0));
    EXPECT_EQ(0, memcmp(buf, ffData.data(), 4));
    EXPECT_EQ("<missing>", Read(r1, ARCF_TEXT));
    EXPECT_EQ("p", Read(r1, ARCF_PATH));
}

TEST(ReadEntryField, NoTerminateLeavesBufferAfterData) {
    std::vector<uint8_t> chunk = MakeChunk({{{ARCF_NAME, "abc"}}});
    EntryRange r = RecordRange(chunk.data(), 0, 0, 0);
    uint8_t buf[8];
    memset(buf, 'z', sizeof buf);
    EXPECT_EQ(3, ReadEntryField(r, buf, ARCF_NAME, 0));
    EXPECT_EQ('z', buf[3]);
    // A missing field leaves the destination untouched.
    EXPECT_EQ(0, ReadEntryField(r, buf, ARCF_SIZE, 1));
    EXPECT_EQ('a', buf[0]);
}

// Malformed chunks read as missing, never outside the chunk.
TEST(RecordRange, MalformedOffsetsReadAsMissing) {
    std::vector<uint8_t> good = MakeChunk({{{ARCF_NAME, "a"}}, {{ARCF_NAME, "b"}}});
    struct Case {
        const char* what;
        size_t slot;
        uint16_t value;
        int16_t entry;
    } cases[] = {
        {"offset past the chunk", 0xFFE, 0xF000, 0},
        {"offset inside the offset table", 0xFFE, 0xFFC, 0},
        {"next offset below start", 0xFFC, 0, 0},
        {"last record starting in the table", 0xFFC, 0xFFD, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> chunk = good;
        if (c.slot == 0xFFC && c.value == 0) SetU16(chunk, 0xFFE, 8);  // start after the next record
        else SetU16(chunk, c.slot, c.value);
        EntryRange r = RecordRange(chunk.data(), 0, 1, c.entry);
        uint8_t buf[300];
        int16_t n = ReadEntryField(r, buf, ARCF_NAME, 1);
        EXPECT_TRUE(n == 0 || r.end <= chunk.data() + 4096) << c.what;
        EXPECT_LE(r.end, r.limit) << c.what;
        EXPECT_LE(r.limit, chunk.data() + 4094) << c.what;
    }
    // A field whose length runs past its record (into the next) reads as missing.
    std::vector<uint8_t> chunk = good;
    chunk[2] = 200;
    EXPECT_EQ("<missing>", Read(RecordRange(chunk.data(), 0, 1, 0), ARCF_NAME));
    // Inverted and oversized rows give empty ranges.
    EXPECT_EQ(Read(RecordRange(good.data(), 1, 0, 0), ARCF_NAME), "<missing>");
    EXPECT_EQ(Read(RecordRange(good.data(), 0, 5000, 0), ARCF_NAME), "<missing>");
}

namespace {

std::vector<uint8_t> Table(const std::vector<std::pair<int16_t, int16_t>>& rows) {
    std::vector<uint8_t> t(rows.size() * CHUNK_ROW_SIZE, 0);
    for (size_t i = 0; i < rows.size(); i++) {
        SetU16(t, i * CHUNK_ROW_SIZE + CHUNK_ROW_FIRST, (uint16_t)rows[i].first);
        SetU16(t, i * CHUNK_ROW_SIZE + CHUNK_ROW_LAST, (uint16_t)rows[i].second);
    }
    return t;
}

// The plain first-match scan that the search must always agree with.
int32_t ScanRows(const std::vector<uint8_t>& t, int32_t rows, int16_t e) {
    for (int32_t i = 0; i < rows; i++) {
        ChunkRow r = ReadChunkRow(t.data(), i);
        if (r.first <= e && e <= r.last) return i;
    }
    return -1;
}

}  // namespace

TEST(FindRowInTable, AgreesWithFirstMatchScan) {
    std::vector<std::vector<std::pair<int16_t, int16_t>>> tables = {
        {{0, 9}, {10, 19}, {20, 29}, {30, 39}},                 // ascending
        {{-32768, -100}, {-99, 0}, {1, 32767}},                 // signed numbers
        {{0, 9}, {5, 14}, {10, 19}},                            // overlapping
        {{20, 29}, {0, 9}, {10, 19}},                           // out of order
        {{0, 9}, {15, 10}, {20, 29}},                           // an inverted row
        {{0, 9}, {10, 19}, {10, 19}, {0, 4}},                   // duplicates
    };
    for (const auto& rows : tables) {
        std::vector<uint8_t> t = Table(rows);
        for (int32_t count = 0; count <= (int32_t)rows.size(); count++) {
            RowSearchState state;
            ResetRowSearch(&state);
            for (int e = -40; e < 45; e++) {
                int16_t entry = (int16_t)(e < -35 ? -32768 + e + 40 : e);
                EXPECT_EQ(ScanRows(t, count, entry), FindRowInTable(t.data(), count, entry, &state))
                    << "entry " << entry << " rows " << count;
            }
        }
    }
}

TEST(FindRowInTable, GrowingTableKeepsAnswers) {
    std::vector<std::pair<int16_t, int16_t>> rows;
    for (int i = 0; i < 100; i++) rows.push_back({(int16_t)(i * 10), (int16_t)(i * 10 + 9)});
    std::vector<uint8_t> t = Table(rows);
    RowSearchState state;
    ResetRowSearch(&state);
    for (int32_t count = 1; count <= 100; count += 7) {
        for (int e = 0; e < 1000; e += 13) EXPECT_EQ(ScanRows(t, count, (int16_t)e), FindRowInTable(t.data(), count, (int16_t)e, &state));
    }
    EXPECT_EQ(-1, FindRowInTable(t.data(), 0, 5, &state));
}
