// Date, time, size and code texts as the list, the clipboard and printing show them.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "host/strings/string_table.h"
#include "tests/support/library_numbers.h"
#include "view/field_format.h"

namespace {

// Formats packed dates, times, sizes and codes and compares the exact texts. PackDate and PackTime
// make the 16-bit values, MakeIntl lays out the block of separators, designators and date order,
// and the Date and Time helpers run the formatters on a buffer of '#' so that stray or missing
// writes show. A date holds the years since 1980 from bit 9, the month from bit 5 and the day
// below: 16, 3, 7 packs to 0x2067. Size and code texts are checked against the string table
// through Library.
uint16_t PackDate(int yearBits, int month, int day) { return (uint16_t)((yearBits << 9) | (month << 5) | day); }
// Seconds are stored halved, so 13, 5, 4 stands for 13:05:08. Nothing is masked: minutes above 63
// would spill into the hours.
uint16_t PackTime(int hours, int minutes, int halfSeconds) {
    return (uint16_t)((hours << 11) | (minutes << 5) | halfSeconds);
}

struct Intl {
    uint8_t bytes[32];
};

Intl MakeIntl(char dateSep, char timeSep, const char* am, const char* pm, uint16_t order) {
    Intl intl;
    // The designators are copied without their terminators, so these zeros are what ends them. A
    // text must fit its room, 8 bytes for AM and 10 for PM.
    memset(intl.bytes, 0, sizeof intl.bytes);
    intl.bytes[INTL_DATE_SEPARATOR] = (uint8_t)dateSep;
    intl.bytes[INTL_TIME_SEPARATOR] = (uint8_t)timeSep;
    memcpy(intl.bytes + INTL_AM_TEXT, am, strlen(am));
    memcpy(intl.bytes + INTL_PM_TEXT, pm, strlen(pm));
    // The order is a 16-bit number stored low byte first.
    intl.bytes[INTL_DATE_ORDER] = (uint8_t)order;
    intl.bytes[INTL_DATE_ORDER + 1] = (uint8_t)(order >> 8);
    return intl;
}

std::string Date(const Intl& intl, uint16_t date) {
    char buf[16];
    memset(buf, '#', sizeof buf);
    FormatEntryDate(intl.bytes, buf, date);
    // Eight characters and the terminator fill indexes 0 to 8, so index 9 is the first byte that
    // must survive.
    EXPECT_EQ('#', buf[9]) << "writes 9 bytes only";
    return std::string(buf);
}

std::string Time(const Intl& intl, uint16_t time) {
    char buf[32];
    memset(buf, '#', sizeof buf);
    FormatEntryTime(intl.bytes, buf, time);
    return std::string(buf);
}

std::string Library(uint32_t number) {
    const char* text = LookupString(number);
    // A std::string must not be built from a null pointer, so an unknown number becomes an empty
    // text.
    return text ? text : "";
}

}  // namespace

// Order 0 is month, day, year; 1 is day, month, year; 2 is year, month, day. The year is printed
// as its last two digits: 20 means 2000 and reads "00", 63 means 2043 and reads "43".
TEST(FieldFormat, Dates) {
    struct {
        char sep;
        uint16_t order;
        uint16_t date;
        const char* text;
    } table[] = {
        {'/', 0, PackDate(16, 3, 7), "03/07/96"},
        {'/', 1, PackDate(16, 3, 7), "07/03/96"},
        {'/', 2, PackDate(16, 3, 7), "96/03/07"},
        {'-', 2, PackDate(16, 12, 31), "96-12-31"},
        {'.', 1, PackDate(20, 1, 1), "01.01.00"},        // 2000
        {'/', 0, PackDate(0, 1, 1), "01/01/80"},         // 1980
        {'/', 0, PackDate(63, 1, 1), "01/01/43"},        // 2043, the last six-bit year
        {'/', 0, (uint16_t)(0x8000 | PackDate(20, 1, 1)), "01/01/00"},  // bit 15 is not a year bit
        {'/', 0, PackDate(0, 13, 0), "13/00/80"},        // no calendar checks
        {'/', 0, PackDate(0, 15, 31), "15/31/80"},
    };
    for (const auto& row : table)
        EXPECT_EQ(row.text, Date(MakeIntl(row.sep, ':', "", "", row.order), row.date)) << row.text;
}

TEST(FieldFormat, UnknownDateOrderWritesOnlySeparatorsAndTerminator) {
    char buf[16];
    // The fill shows through wherever no digit is written, which makes the skipped positions
    // visible.
    memset(buf, 'x', sizeof buf);
    FormatEntryDate(MakeIntl('/', ':', "", "", 3).bytes, buf, PackDate(16, 3, 7));
    EXPECT_EQ(std::string("xx/xx/xx"), std::string(buf));
    memset(buf, 'y', sizeof buf);
    // The low byte of 0x0100 alone would be the valid order 0, so this row proves that both bytes
    // are read.
    FormatEntryDate(MakeIntl('-', ':', "", "", 0x0100).bytes, buf, PackDate(16, 3, 7));
    EXPECT_EQ(std::string("yy-yy-yy"), std::string(buf));
}

// The rows pin down three rules. Hours 13 to 24 lose 12 only if there is a PM text. Hour 0 reads
// 12 only if there is an AM text. Hours 12 to 23 take the PM text when there is one, and other
// times take the AM text, even if it is empty.
TEST(FieldFormat, Times) {
    struct {
        const char* am;
        const char* pm;
        uint16_t time;
        const char* text;
    } table[] = {
        // 12-hour clock with both designators.
        {"AM", "PM", PackTime(0, 0, 0), "12:00:00 AM"},
        {"AM", "PM", PackTime(12, 30, 0), "12:30:00 PM"},
        {"AM", "PM", PackTime(13, 5, 4), "01:05:08 PM"},
        {"AM", "PM", PackTime(23, 59, 29), "11:59:58 PM"},
        {"AM", "PM", PackTime(11, 0, 0), "11:00:00 AM"},
        {"AM", "PM", PackTime(24, 0, 0), "12:00:00 AM"},  // 24 is a morning 12
        {"AM", "PM", PackTime(25, 0, 0), "25:00:00 AM"},  // beyond the clock: unchanged
        {"AM", "PM", PackTime(31, 63, 31), "31:63:62 AM"},
        // Only a PM text: the 12-hour clock without a morning 12.
        {"", "PM", PackTime(0, 0, 0), "00:00:00 "},
        {"", "PM", PackTime(12, 0, 0), "12:00:00 PM"},
        {"", "PM", PackTime(24, 1, 1), "12:01:02 "},
        // Only an AM text: a 24-hour clock whose hour 0 reads 12.
        {"AM", "", PackTime(0, 15, 0), "12:15:00 AM"},
        {"AM", "", PackTime(13, 0, 0), "13:00:00 AM"},
        // No designators: 24-hour clock, still the trailing blank.
        {"", "", PackTime(13, 5, 4), "13:05:08 "},
        {"", "", PackTime(0, 0, 0), "00:00:00 "},
        {"", "", PackTime(23, 59, 29), "23:59:58 "},
    };
    for (const auto& row : table)
        EXPECT_EQ(row.text, Time(MakeIntl('/', ':', row.am, row.pm, 0), row.time))
            << row.am << "|" << row.pm << "|" << row.text;

    EXPECT_EQ("01.05.08 nachm.", Time(MakeIntl('/', '.', "vorm.", "nachm.", 0), PackTime(13, 5, 4)));
}

TEST(FieldFormat, DesignatorsStayWithinTheirRoom) {
    // Designators that fill their room without a terminator are cut there:
    // the AM text never runs on into the PM text, the PM text never into the
    // date order.
    Intl intl = MakeIntl('/', ':', "", "", 0);
    memcpy(intl.bytes + INTL_AM_TEXT, "AAAAAAAA", 8);
    memcpy(intl.bytes + INTL_PM_TEXT, "PPPPPPPPPP", 10);
    // Nonzero bytes in the date order leave no terminator right behind the PM text, so running on
    // would add "ZZ" to the result.
    intl.bytes[INTL_DATE_ORDER] = 'Z';
    intl.bytes[INTL_DATE_ORDER + 1] = 'Z';
    EXPECT_EQ("12:00:00 AAAAAAAA", Time(intl, PackTime(0, 0, 0)));
    EXPECT_EQ("01:00:00 PPPPPPPPPP", Time(intl, PackTime(13, 0, 0)));
}

// The values go past 32 bits, with 5368709120 being 5 GiB, and up to the largest 64-bit number,
// which needs 20 digits.
TEST(FieldFormat, DecimalsAndSizes) {
    struct {
        uint64_t value;
        const char* digits;
    } table[] = {{0, "0"},
                 {7, "7"},
                 {10, "10"},
                 {1000000, "1000000"},
                 {4294967295u, "4294967295"},
                 {5368709120ull, "5368709120"},
                 {18446744073709551615ull, "18446744073709551615"}};
    for (const auto& row : table) {
        char buf[80];
        memset(buf, '#', sizeof buf);
        FormatDecimal(buf, row.value);
        EXPECT_EQ(row.digits, std::string(buf));
        // Filled again so that digits left by FormatDecimal cannot stand in for ones
        // FormatEntrySize should write.
        memset(buf, '#', sizeof buf);
        FormatEntrySize(buf, row.value);
        // The unit text follows the digits directly; any blank between them has to come from the
        // string table.
        EXPECT_EQ(std::string(row.digits) + Library(TEXT_SIZE_UNIT), std::string(buf));
    }
}

// Codes 0 to 5 have texts of their own, and the codes from 6 up to 65535 share TEXT_CODE_OTHER.
TEST(FieldFormat, CodeTexts) {
    struct {
        uint16_t code;
        uint32_t number;
    } table[] = {{0, TEXT_CODE_0}, {1, TEXT_CODE_1}, {2, TEXT_CODE_2}, {3, TEXT_CODE_3}, {4, TEXT_CODE_4},
                 {5, TEXT_CODE_5}, {6, TEXT_CODE_OTHER}, {255, TEXT_CODE_OTHER}, {65535, TEXT_CODE_OTHER}};
    for (const auto& row : table) {
        char buf[80];
        memset(buf, '#', sizeof buf);
        FormatEntryCode(buf, row.code);
        // Without this check, a text missing from the table would compare equal to a formatter
        // that wrote an empty string.
        ASSERT_FALSE(Library(row.number).empty()) << row.number;
        EXPECT_EQ(Library(row.number), std::string(buf)) << row.code;
    }
}
