// The one reader of an entry's fields: number fields of every length, and the
// whole set of fields that the renderers draw from.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/formats/archive_record.h"
#include "host/formats/chunk_builder.h"
#include "model/entry_fields.h"
#include "tests/native/archive_fixture.h"
#include "vovav/protocol.h"

namespace {

// Round-trips records through the entry readers and checks what comes back. Most tests hand tagged
// fields or a whole entry to a RecordBuilder, add that to a ChunkBuilder, and let RecordRange turn
// the finished chunk into the pointer range that ReadNumberField, ReadEntryField, ReadEntrySize
// and ReadEntryFields take. The last test writes the field bytes itself, so that it can also place
// the range's end and limit freely. Many outputs are filled with junk before a call, which makes a
// value the reader failed to write show up as a mismatch.
struct Field {
    uint8_t tag;
    std::string data;
};

// A chunk holding one record of the fields, laid out by the kit's builder.
struct OneRecord {
    // Ranges from range() point into these bytes, so the OneRecord must outlive each range taken
    // from it.
    ChunkBuilder chunk;
    // The order matters: the fields go into the record first, the record into a reset chunk, and
    // ChunkFinish runs before range() is called. The record builder may go out of scope here
    // because reading uses the chunk's bytes alone.
    explicit OneRecord(const std::vector<Field>& fields) {
        RecordBuilder r;
        RecordReset(&r);
        for (const Field& f : fields) RecordAddField(&r, f.tag, f.data.data(), f.data.size());
        ChunkReset(&chunk, 0);
        EXPECT_TRUE(ChunkAddRecord(&chunk, &r));
        ChunkFinish(&chunk);
    }
    // The chunk was reset to start at entry 0 and holds one record, so the first entry, the last
    // entry and the wanted entry are all 0.
    EntryRange range() const { return RecordRange(chunk.bytes, 0, 0, 0); }
};

}  // namespace

// Number fields are little-endian and may be shorter than four bytes: 34 12 reads as 0x1234. Bytes
// after the fourth are ignored, so 01 00 00 80 55 66 gives 0x80000001. A field of length zero
// counts as absent, just like a missing one.
TEST(EntryFields, NumberFieldOfEveryLength) {
    struct {
        const char* what;
        // Data with zero bytes inside needs the std::string constructor that takes a length; a
        // plain literal would end at its first zero.
        std::vector<Field> fields;
        bool present;
        uint32_t value;
    } table[] = {
        {"missing", {{ARCF_NAME, "a"}}, false, 0},
        {"empty", {{ARCF_SIZE, ""}}, false, 0},
        {"one byte, padded with zeros", {{ARCF_SIZE, "\x7F"}}, true, 0x7F},
        {"two bytes", {{ARCF_SIZE, std::string("\x34\x12", 2)}}, true, 0x1234},
        {"three bytes", {{ARCF_SIZE, std::string("\x01\x02\x03", 3)}}, true, 0x030201},
        {"four bytes", {{ARCF_SIZE, std::string("\xFF\xFF\xFF\xFF", 4)}}, true, 0xFFFFFFFFu},
        {"longer: the first four bytes", {{ARCF_SIZE, std::string("\x01\x00\x00\x80\x55\x66", 6)}}, true, 0x80000001u},
        {"the first field of the tag wins", {{ARCF_SIZE, "\x05"}, {ARCF_SIZE, "\x06"}}, true, 5},
        {"a field of 255 bytes", {{ARCF_SIZE, std::string(255, '\x01')}}, true, 0x01010101u},
    };
    for (const auto& row : table) {
        OneRecord record(row.fields);
        // No row expects this value, so the rows that expect 0 prove that the reader clears the
        // output even when it returns false.
        uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(row.present, ReadNumberField(record.range(), ARCF_SIZE, &value)) << row.what;
        EXPECT_EQ(row.value, value) << row.what;
    }
    // A range of null pointers is valid input and holds no fields.
    EntryRange empty = {nullptr, nullptr, nullptr};
    uint32_t value = 0xDEADBEEF;
    EXPECT_FALSE(ReadNumberField(empty, ARCF_SIZE, &value));
    EXPECT_EQ(0u, value);
}

TEST(EntryFields, EveryFieldOfARecord) {
    OneRecord record({{ARCF_NAME, "readme.txt"},
                      {ARCF_DATE, std::string("\x67\x20", 2)},
                      {ARCF_SIZE, std::string("\x10\x27\x00\x00", 4)},
                      {ARCF_CODE, std::string("\x02\x00", 2)},
                      {ARCF_PATH, "docs/old/drafts"},
                      {ARCF_TEXT, std::string("note\0hidden", 11)}});
    // The date bytes 67 20 read as 0x2067 and the size bytes 10 27 00 00 as 0x2710, which is
    // 10000. ARCF_TIME is left out on purpose, so the time must come out as absent and 0.
    EntryFields f;
    memset(&f, 'x', sizeof f);
    ReadEntryFields(record.range(), &f);
    EXPECT_STREQ("readme.txt", f.name);
    EXPECT_TRUE(f.hasDate);
    EXPECT_EQ(0x2067, f.date);
    EXPECT_FALSE(f.hasTime);
    EXPECT_EQ(0, f.time);
    EXPECT_TRUE(f.hasSize);
    EXPECT_EQ(10000u, f.size);
    EXPECT_TRUE(f.hasCode);
    EXPECT_EQ(2, f.code);
    EXPECT_STREQ("docs\\old\\drafts", f.path);
    // The length counts the whole field, 4 + 1 + 6 bytes with the embedded zero, while the text
    // read as a C string stops after "note".
    EXPECT_EQ(11, f.textLength);
    EXPECT_STREQ("note", f.text);

    // A record without fields reads as empty texts and absent numbers.
    EntryRange empty = {nullptr, nullptr, nullptr};
    // Filled again because the first read left real values, which could pass for results of the
    // second.
    memset(&f, 'x', sizeof f);
    ReadEntryFields(empty, &f);
    EXPECT_STREQ("", f.name);
    EXPECT_FALSE(f.hasDate || f.hasTime || f.hasSize || f.hasCode);
    EXPECT_STREQ("", f.path);
    EXPECT_EQ(0, f.textLength);
    EXPECT_STREQ("", f.text);
}

// An entry of 4 GiB or more: the kit's record keeps 0xFFFFFFFE in ARCF_SIZE,
// for engines that know no more, and the whole size in ARCF_SIZE64, which the
// readers take; smaller entries carry no ARCF_SIZE64.
TEST(EntryFields, SizesOfFourGibibytesAndMore) {
    // The switch lies between the second and third rows. 0xFFFFFFFE is stored as itself without
    // ARCF_SIZE64, and 0xFFFFFFFF is the first size that needs it. Both store the same ARCF_SIZE,
    // so only the presence of the wide field tells them apart.
    struct {
        uint64_t size;
        uint32_t stored;
        bool wide;
    } table[] = {{0, 0, false},
                 {0xFFFFFFFEull, 0xFFFFFFFEu, false},
                 {0xFFFFFFFFull, 0xFFFFFFFEu, true},
                 {5ull << 30, 0xFFFFFFFEu, true},
                 {0x123456789ABCull, 0xFFFFFFFEu, true}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.size);
        ArchiveEntry e;
        ResetEntry(&e);
        e.path = "dir/huge.img";
        e.size = row.size;
        RecordBuilder r;
        ComposeEntryRecord(e, fixture::TestEnvironment().codec, &r);
        // Followed by another record, as in a chunk the listing fills (which
        // carries a last record with a 0xFF 0xFF pair on to the next chunk).
        ChunkBuilder chunk;
        ChunkReset(&chunk, 0);
        ASSERT_TRUE(ChunkAddRecord(&chunk, &r));
        // The stored size FE FF FF FF contains such a pair, and a chunk's last record is taken to
        // end at the first one. With a neighbour, the end of entry 0 comes from the next record's
        // offset instead, and fields after ARCF_SIZE stay within reach.
        RecordBuilder next;
        RecordReset(&next);
        RecordAddField(&next, ARCF_NAME, "next", 4);
        ASSERT_TRUE(ChunkAddRecord(&chunk, &next));
        ChunkFinish(&chunk);
        EntryRange range = RecordRange(chunk.bytes, 0, 1, 0);
        uint32_t stored = 1;
        EXPECT_TRUE(ReadNumberField(range, ARCF_SIZE, &stored));
        EXPECT_EQ(row.stored, stored);
        uint8_t wide[16];
        // ReadEntryField returns the number of data bytes, or 0 for a missing field. The last
        // argument 0 asks for no terminator.
        EXPECT_EQ(row.wide ? 8 : 0, ReadEntryField(range, wide, ARCF_SIZE64, 0));
        EntryFields f;
        ReadEntryFields(range, &f);
        EXPECT_EQ(row.size, f.wholeSize);
        uint64_t size = 0;
        EXPECT_TRUE(ReadEntrySize(range, &size));
        EXPECT_EQ(row.size, size);
    }
}

// ReadEntryFields finds every field in one walk; each field must come out as
// its own reader takes it: the first field of a tag, nothing of a first field
// that runs past the record's room, nothing past the record's end.
TEST(EntryFields, AllFieldsAsTheirOwnReadersTakeThem) {
    // Lays out a field as the tag, a zero, the length, a zero, then the data. The length gets a
    // single byte here, so data must stay within 255 bytes.
    auto field = [](uint8_t tag, const std::string& data) {
        return std::string{(char)tag, '\0', (char)data.size(), '\0'} + data;
    };
    const struct {
        const char* what;
        std::string bytes;
        // A field takes four bytes more than its data. "kept" therefore fills 8 bytes, and an end
        // of 8 falls exactly before the path. In the row with limit 12, the date takes 5 bytes and
        // the name's data would run from 9 to 18, past the limit. An end of 2 falls inside the
        // only field's header, while the limit still covers all of it.
        size_t end, limit;  // from the start; 0: the whole bytes
    } records[] = {
        {"every field once", field(ARCF_NAME, "a.txt") + field(ARCF_DATE, "\x21\x52") + field(ARCF_TIME, "\x10") +
                                 field(ARCF_SIZE, std::string("\x05\x00\x00\x00\x07", 5)) +
                                 field(ARCF_CODE, std::string("\x03\x00", 2)) + field(ARCF_PATH, "d/e") +
                                 field(ARCF_TEXT, "t"),
         0, 0},
        {"first of a tag", field(ARCF_NAME, "one") + field(ARCF_NAME, "two") + field(ARCF_DATE, "\x01") +
                               field(ARCF_DATE, "\x02"),
         0, 0},
        {"tags the readers skip", field(0, "x") + field(200, "yy") + field(ARCF_FLAGS, "z") + field(ARCF_NAME, "n"), 0,
         0},
        {"empty and hidden texts", field(ARCF_TEXT, "") + field(ARCF_TEXT, "later") + field(ARCF_PATH, std::string("\0p", 2)),
         0, 0},
        {"reserved size beside a whole size", field(ARCF_SIZE, "\xFF\xFF\xFF\xFF") +
                                                  field(ARCF_SIZE64, std::string("\x01\x00\x00\x00\x01\x00\x00\x00", 8)),
         0, 0},
        {"whole size", field(ARCF_SIZE, "\xFE\xFF\xFF\xFF") + field(ARCF_SIZE64, std::string("\x00\x00\x00\x00\x05", 5)),
         0, 0},
        {"whole size but no size", field(ARCF_SIZE64, "\x09"), 0, 0},
        {"first name runs past the room", field(ARCF_DATE, "\x04") + field(ARCF_NAME, "long name"), 0, 12},
        {"fields after the end", field(ARCF_NAME, "kept") + field(ARCF_PATH, "dropped"), 8, 0},
        {"a field begun before the end", field(ARCF_NAME, "kept"), 2, 0},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.what);
        const uint8_t* start = (const uint8_t*)r.bytes.data();
        EntryRange range = {start, start + (r.end ? r.end : r.bytes.size()), start + (r.limit ? r.limit : r.bytes.size())};
        // ReadEntryField leaves its destination untouched when the field is missing, so these must
        // start out empty to match the empty texts of ReadEntryFields.
        char name[FIELD_TEXT_ROOM] = "", path[FIELD_TEXT_ROOM] = "", text[FIELD_TEXT_ROOM] = "";
        ReadEntryField(range, (uint8_t*)name, ARCF_NAME, 1);
        ReadEntryField(range, (uint8_t*)path, ARCF_PATH, 1);
        // ReadEntryFields returns paths with backslashes, while the single-field reader copies the
        // bytes as stored.
        BackslashPath(path);
        int16_t textLength = ReadEntryField(range, (uint8_t*)text, ARCF_TEXT, 1);
        // These need no initial values, since ReadNumberField writes 0 for an absent field.
        uint32_t date, time, size, code;
        bool hasDate = ReadNumberField(range, ARCF_DATE, &date), hasTime = ReadNumberField(range, ARCF_TIME, &time);
        bool hasSize = ReadNumberField(range, ARCF_SIZE, &size), hasCode = ReadNumberField(range, ARCF_CODE, &code);
        uint64_t whole = size;
        // The wide size counts only beside an ordinary ARCF_SIZE. Without one the whole size stays
        // 0, even if ARCF_SIZE64 holds 9, and SIZE_RESERVED is kept as it stands.
        if (hasSize && size != SIZE_RESERVED) ReadEntrySize(range, &whole);

        EntryFields f;
        memset(&f, 'x', sizeof f);
        ReadEntryFields(range, &f);
        EXPECT_STREQ(name, f.name);
        EXPECT_STREQ(path, f.path);
        EXPECT_EQ(textLength, f.textLength);
        EXPECT_STREQ(text, f.text);
        EXPECT_EQ(hasDate, f.hasDate);
        // The number reader yields 32 bits but the struct keeps 16 for date, time and code, so the
        // low halves are compared.
        EXPECT_EQ((uint16_t)date, f.date);
        EXPECT_EQ(hasTime, f.hasTime);
        EXPECT_EQ((uint16_t)time, f.time);
        EXPECT_EQ(hasSize, f.hasSize);
        EXPECT_EQ(size, f.size);
        EXPECT_EQ(whole, f.wholeSize);
        EXPECT_EQ(hasCode, f.hasCode);
        EXPECT_EQ((uint16_t)code, f.code);
    }
}
