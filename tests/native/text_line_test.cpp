// One entry's clipboard line, from the record's bytes to the composed text, and
// the growth of the clipboard block.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/formats/chunk_builder.h"
#include "host/strings/string_table.h"
#include "output/text_line.h"
#include "tests/support/library_numbers.h"
#include "vovav/protocol.h"

namespace {

struct Field {
    uint8_t tag;
    // A std::string rather than a C string, because some cases need a 0 byte inside or at the
    // front of the data.
    std::string data;
};

// Low byte first: 0x1234 becomes 34 12. The braces matter, since parentheses would select the
// constructor taking a count and a fill character.
std::string U16(uint16_t v) { return std::string{(char)(v & 0xFF), (char)(v >> 8)}; }
std::string U32(uint32_t v) { return U16((uint16_t)v) + U16((uint16_t)(v >> 16)); }
// Low half first as well: 5368709121 is 0x140000001, so both 32-bit halves are 1 and the bytes are
// 01 00 00 00 01 00 00 00.
std::string U64(uint64_t v) { return U32((uint32_t)v) + U32((uint32_t)(v >> 32)); }

// The line of a chunk's only record, laid out by the kit's builder.
std::string LineOf(const std::vector<Field>& fields, const uint8_t* intl) {
    RecordBuilder r;
    // Both builders are reset before use, and the chunk is finished before it is read back, so the
    // line comes from a complete chunk.
    RecordReset(&r);
    for (const Field& f : fields) RecordAddField(&r, f.tag, f.data.data(), f.data.size());
    ChunkBuilder c;
    ChunkReset(&c, 0);
    EXPECT_TRUE(ChunkAddRecord(&c, &r));
    ChunkFinish(&c);
    EntryFields parsed;
    ReadEntryFields(RecordRange(c.bytes, 0, 0, 0), &parsed);
    char line[ENTRY_LINE_MAX];
    // The filler makes the check of line[n] meaningful: a 0 there can only have been written by
    // ComposeEntryLine. The returned length does not count that terminator.
    memset(line, 'x', sizeof line);
    uint32_t n = ComposeEntryLine(intl, parsed, SingleByteCodePage(), line);
    EXPECT_EQ(0, line[n]);
    return std::string(line, n);
}

// Expected texts come from the string table too, so rewording a library string does not break
// these tests.
std::string S(uint32_t number) { return LookupString(number); }

// US settings: '/' and ':', AM and PM, month-day-year.
std::vector<uint8_t> UsIntl() {
    // The zero bytes left between and behind the settings also end the AM and PM designators.
    std::vector<uint8_t> b(32, 0);
    b[2] = '/';
    b[3] = ':';
    memcpy(&b[12], "AM", 2);
    memcpy(&b[20], "PM", 2);
    return b;
}

// Year since 1980 from bit 9, month from bit 5, day below: 16 gives 1996.
const uint16_t kDate = (16 << 9) | (3 << 5) | 7;   // 7 March 1996
// Hour from bit 11, minute from bit 5, and seconds in units of two, so 4 stands for 8 seconds.
const uint16_t kTime = (13 << 11) | (5 << 5) | 4;  // 13:05:08

}  // namespace

// Date, time, size and path bring their tab only when they are present. The tab before the code is
// written even without a code, so a line with just a name is the name, one tab and CR LF.
TEST(TextLine, RecordsAndTheirLines) {
    const std::string name = "readme.txt";
    const Field nameF{ARCF_NAME, name}, dateF{ARCF_DATE, U16(kDate)}, timeF{ARCF_TIME, U16(kTime)},
        sizeF{ARCF_SIZE, U32(123)}, codeF{ARCF_CODE, U16(1)};
    // Code n takes string TEXT_CODE_0 + n, here n = 1; a code such as 6 falls back to
    // TEXT_CODE_OTHER.
    const std::string size = "123" + S(TEXT_SIZE_UNIT), code = S(TEXT_CODE_0 + 1);
    struct Case {
        const char* what;
        std::vector<Field> fields;
        std::string line;
    } cases[] = {
        {"all of line 1", {nameF, dateF, timeF, sizeF, codeF},
         name + "\t03/07/96\t01:05:08 PM\t" + size + "\t" + code + "\r\n"},
        {"no date: the time takes its place", {nameF, timeF, sizeF, codeF},
         name + "\t01:05:08 PM\t" + size + "\t" + code + "\r\n"},
        {"no code: its tab stays, then the path", {nameF, sizeF, {ARCF_PATH, "docs"}},
         name + "\t" + size + "\t\tdocs\r\n"},
        {"no code and nothing after it", {nameF}, name + "\t\r\n"},
        {"'/' in the path", {nameF, codeF, {ARCF_PATH, "a/b\\c/"}}, name + "\t" + code + "\ta\\b\\c\\\r\n"},
        {"path with first byte 0", {nameF, codeF, {ARCF_PATH, std::string("\0zz", 3)}}, name + "\t" + code + "\r\n"},
        {"text after the path", {nameF, codeF, {ARCF_PATH, "p"}, {ARCF_TEXT, "note"}},
         name + "\t" + code + "\tp\tnote\r\n"},
        {"text with first byte 0 keeps its tab", {nameF, codeF, {ARCF_TEXT, std::string("\0zz", 3)}},
         name + "\t" + code + "\t\r\n"},
        {"text of length 0 is missing", {nameF, codeF, {ARCF_TEXT, ""}}, name + "\t" + code + "\r\n"},
        {"date value 0 is formatted", {nameF, {ARCF_DATE, U16(0)}}, name + "\t00/00/80\t\r\n"},
        {"reserved size is a number", {nameF, {ARCF_SIZE, U32(0xFFFFFFFFu)}},
         name + "\t4294967295" + S(TEXT_SIZE_UNIT) + "\t\r\n"},
        {"4 GiB and more: the whole size", {nameF, {ARCF_SIZE64, U64(5368709121ull)}, {ARCF_SIZE, U32(0xFFFFFFFEu)}},
         name + "\t5368709121" + S(TEXT_SIZE_UNIT) + "\t\r\n"},
        {"a whole size without ARCF_SIZE is no size", {nameF, {ARCF_SIZE64, U64(5368709121ull)}}, name + "\t\r\n"},
        {"other code", {nameF, {ARCF_CODE, U16(6)}}, name + "\t" + S(TEXT_CODE_OTHER) + "\r\n"},
        {"tab, CR and LF inside fields pass unchanged", {{ARCF_NAME, "a\tb"}, {ARCF_TEXT, "x\r\ny"}},
         "a\tb\t\tx\r\ny\r\n"},
        {"name cut at its first 0 byte", {{ARCF_NAME, std::string("ab\0cd", 5)}}, "ab\t\r\n"},
        {"no name", {codeF}, "\t" + code + "\r\n"},
        {"first field of a tag wins", {nameF, {ARCF_NAME, "second"}}, name + "\t\r\n"},
    };
    std::vector<uint8_t> intl = UsIntl();
    // The label is printed on a mismatch, since the lines differ mostly in tabs that are hard to
    // tell apart.
    for (const Case& c : cases) EXPECT_EQ(c.line, LineOf(c.fields, intl.data())) << c.what;
}

TEST(TextLine, EmptyRangeReadsNoField) {
    // A failed lookup hands out an empty range: the line carries nothing of
    // any entry, not even stale field values.
    EntryFields f;
    // Garbage in the struct shows that ReadEntryFields resets it even when there is nothing to
    // read.
    memset(&f, 'x', sizeof f);
    EntryRange empty = {nullptr, nullptr, nullptr};
    ReadEntryFields(empty, &f);
    std::vector<uint8_t> intl = UsIntl();
    char line[ENTRY_LINE_MAX];
    // The buffer is filled while the arguments are evaluated, and the string copies from it only
    // afterwards, so either argument order works.
    std::string got(line, ComposeEntryLine(intl.data(), f, SingleByteCodePage(), line));
    EXPECT_EQ("\t\r\n", got);
}

TEST(TextLine, LongestLineIsWhole) {
    // Every field at its longest, with long designators and library texts.
    std::vector<uint8_t> intl = UsIntl();
    // Seven letters from offset 12 leave byte 19 as the terminating 0, just before the PM
    // designator at 20. The time is 13:05, so only the PM text shows up in the line.
    memcpy(&intl[12], "AAAAAAA", 7);
    memcpy(&intl[20], "PPPPPPPPP", 9);
    // 255 bytes stand for the longest name, path and text. The size 4000000000 has ten digits, as
    // many as the largest 32-bit number.
    std::string name(255, 'n'), path(255, 'p'), text(255, 't');
    std::string line = LineOf({{ARCF_NAME, name},
                               {ARCF_DATE, U16(kDate)},
                               {ARCF_TIME, U16(kTime)},
                               {ARCF_SIZE, U32(4000000000u)},
                               {ARCF_CODE, U16(3)},
                               {ARCF_PATH, path},
                               {ARCF_TEXT, text}},
                              intl.data());
    std::string expected = name + "\t03/07/96\t01:05:08 PPPPPPPPP\t4000000000" + S(TEXT_SIZE_UNIT) + "\t" +
                           S(TEXT_CODE_0 + 3) + "\t" + path + "\t" + text + "\r\n";
    EXPECT_EQ(expected, line);
    // At least three bytes of the buffer remain behind the text, one of them for the terminating
    // 0.
    EXPECT_LT(line.size() + 2, (size_t)ENTRY_LINE_MAX);
}

// The block grows in steps of 1024 until the used bytes, the new line and the reserve all fit.
// With 1024 bytes, a line of 896 leaves 128 and fits, while 897 leaves 127 and forces a step. For
// 1000 used and a line of 945, 2048 would leave only 103, so the result is 3072.
TEST(TextLine, BlockGrowthKeepsTheReserve) {
    struct Case {
        uint32_t size, used, line, grown;
    } cases[] = {
        {1024, 0, 100, 1024},
        {1024, 0, 896, 1024},   // exactly the reserve left
        {1024, 0, 897, 2048},   // one byte short of it
        {1024, 900, 100, 2048},
        {1024, 1000, 945, 3072},  // two steps for the line, one for the reserve
        {3072, 3000, 0, 4096},
    };
    // The last case has an empty line and still grows, because 3072 - 3000 leaves 72 bytes, less
    // than the reserve.
    for (const Case& c : cases) {
        uint32_t grown = GrownTextBlockSize(c.size, c.used, c.line);
        EXPECT_EQ(c.grown, grown) << c.size << " " << c.used << " " << c.line;
        EXPECT_GE(grown - c.used - c.line, (uint32_t)TEXT_BLOCK_RESERVE);
    }
}
