// The kit reads back the records it laid out in a chunk as the engine reads
// them: each entry's fields, the last record's up to the terminator.
#include <gtest/gtest.h>

#include <string>

#include "host/formats/chunk_builder.h"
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
