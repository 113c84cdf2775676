// The kit reads back the records it laid out in a chunk as the engine reads
// them: each entry's fields, the last record's up to the terminator.
#include <gtest/gtest.h>

#include <string>

#include "host/formats/chunk_builder.h"
#include "host/formats/chunk_records.h"
#include "model/entry_record.h"

TEST(KitChunkReader, ReadsEachRecordAsTheEngineDoes) {
    ChunkBuilder c;
    ChunkReset(&c, 40);
    const std::string names[] = {"first\tname", std::string("second\xFF\xFF", 8), "third\r\n"};
    for (const std::string& name : names) {
        RecordBuilder r;
        RecordReset(&r);
        RecordAddText(&r, ARCF_NAME, name.c_str());
        RecordAddText(&r, ARCF_PATH, "dir/sub");
        RecordAddU16(&r, ARCF_DATE, 0x5264);
        ASSERT_TRUE(ChunkAddRecord(&c, &r));
    }
    ChunkFinish(&c);
    for (int16_t e = 40; e <= 42; e++) {
        SCOPED_TRACE(e);
        const uint8_t* record;
        uint32_t length;
        ASSERT_TRUE(ChunkRecordBytes(c.bytes, 40, 42, e, &record, &length));
        EntryRange range = RecordRange(c.bytes, 40, 42, e);
        for (uint8_t tag : {(uint8_t)ARCF_NAME, (uint8_t)ARCF_PATH, (uint8_t)ARCF_DATE, (uint8_t)ARCF_TEXT}) {
            uint8_t engine[300];
            int16_t n = ReadEntryField(range, engine, tag, 0);
            const uint8_t* data;
            uint32_t dataLength;
            bool found = RecordFieldBytes(record, length, tag, &data, &dataLength);
            EXPECT_EQ(n > 0, found) << (int)tag;
            if (found && n > 0) EXPECT_EQ(std::string((const char*)engine, n), std::string((const char*)data, dataLength));
        }
    }
    const uint8_t* record;
    uint32_t length;
    EXPECT_FALSE(ChunkRecordBytes(c.bytes, 40, 42, 43, &record, &length));
    EXPECT_FALSE(ChunkRecordBytes(c.bytes, 40, 42, 39, &record, &length));
}

// The lines of a list in internal order, read from the chunk table: the
// entries of the listable rows in increasing number, whatever order the rows
// come in, rows that overlap giving their shared entries twice.
TEST(KitChunkReader, ListableEntriesInNumberOrder) {
    struct Row {
        int16_t first, last;
        uint8_t flags;
    };
    const struct {
        std::vector<Row> rows;
        std::vector<int16_t> entries;
    } cases[] = {
        {{}, {}},
        {{{0, 2, 8}, {3, 4, 8}}, {0, 1, 2, 3, 4}},
        {{{5, 6, 8}, {-2, -1, 8}, {0, 0, 8}}, {-2, -1, 0, 5, 6}},
        {{{0, 1, 8}, {2, 3, 0}, {4, 4, 9}}, {0, 1, 4}},
        {{{3, 1, 8}, {7, 7, 8}}, {7}},
        {{{0, 2, 8}, {1, 3, 8}}, {0, 1, 1, 2, 2, 3}},
        {{{32766, 32767, 8}, {-32768, -32768, 8}}, {-32768, 32766, 32767}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> table(c.rows.size() * CHUNK_ROW_SIZE + 1, 0);
        for (size_t i = 0; i < c.rows.size(); i++) {
            uint8_t* r = table.data() + i * CHUNK_ROW_SIZE;
            r[CHUNK_ROW_FLAGS] = c.rows[i].flags;
            r[CHUNK_ROW_FIRST] = (uint8_t)c.rows[i].first;
            r[CHUNK_ROW_FIRST + 1] = (uint8_t)((uint16_t)c.rows[i].first >> 8);
            r[CHUNK_ROW_LAST] = (uint8_t)c.rows[i].last;
            r[CHUNK_ROW_LAST + 1] = (uint8_t)((uint16_t)c.rows[i].last >> 8);
        }
        EXPECT_EQ(c.entries, ListableEntriesInOrder(table.data(), (uint32_t)c.rows.size()));
    }
}
