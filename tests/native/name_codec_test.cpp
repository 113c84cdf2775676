// Names into the ANSI code page: one replacement character for each character
// the code page lacks, texts cut on a character boundary, in a single-byte, a
// double-byte and the UTF-8 code page; and what the listing tells of it.
#include <gtest/gtest.h>

#include <string>

#include "host/formats/archive_listing.h"
#include "host/formats/name_codec.h"
#include "tests/native/library_run.h"
#include "tests/native/archive_fixture.h"
#include "tests/support/test_code_pages.h"

namespace {

const CharEncoder kLatin1 = {nullptr, EncodeLatin1Char, '?'};
const CharEncoder kDoubleByte = {nullptr, test_code_pages::EncodeDoubleByte, '?'};
const CharEncoder kUtf8 = {nullptr, EncodeUtf8Char, '?'};

std::string Convert(const CharEncoder& e, const std::string& text, size_t room, uint32_t* changes) {
    char out[300];
    *changes = 0;
    size_t n = ConvertUtf8(e, text.data(), text.size(), out, room, changes);
    EXPECT_LE(n, room);
    return std::string(out, n);
}

// The double-byte form of a character of the stand-in code page.
std::string Dbcs(uint32_t c) {
    char b[MAX_CHAR_BYTES];
    size_t n = test_code_pages::EncodeDoubleByte(nullptr, c, b);
    return std::string(b, n);
}

}  // namespace

TEST(NameCodec, CharactersReplacedOneForOneAndCutWhole) {
    const std::string han = "\xE4\xB8\xAD";          // U+4E2D
    const std::string emoji = "\xF0\x9F\x98\x80";    // U+1F600
    const std::string eAcute = "\xC3\xA9";           // U+00E9
    struct Row {
        const CharEncoder* encoder;
        std::string text;
        size_t room;
        std::string expected;
        uint32_t changes;
    } rows[] = {
        // Single-byte: what Latin-1 holds is kept, anything else is one '?'.
        {&kLatin1, "caf" + eAcute + ".txt", 255, "caf\xE9.txt", 0},
        {&kLatin1, han + emoji + "a", 255, "??a", TEXT_REPLACED},
        {&kLatin1, "abc" + eAcute, 4, "abc\xE9", 0},
        {&kLatin1, "abc" + eAcute, 3, "abc", TEXT_CUT},
        // Malformed UTF-8: each stray byte is one character the code page lacks.
        {&kLatin1, "a\x80\xC3z", 255, "a??z", TEXT_REPLACED},
        // Double-byte: a pair is never split by the cut.
        {&kDoubleByte, "a" + han + han, 5, "a" + Dbcs(0x4E2D) + Dbcs(0x4E2D), 0},
        {&kDoubleByte, "a" + han + han, 4, "a" + Dbcs(0x4E2D), TEXT_CUT},
        {&kDoubleByte, "a" + han + han, 2, "a", TEXT_CUT},
        {&kDoubleByte, eAcute + emoji + "x", 255, "??x", TEXT_REPLACED},
        // UTF-8: everything is held, and a sequence is never split.
        {&kUtf8, emoji + han + eAcute, 255, emoji + han + eAcute, 0},
        {&kUtf8, "ab" + emoji, 5, "ab", TEXT_CUT},
        {&kUtf8, "ab" + emoji, 6, "ab" + emoji, 0},
        {&kUtf8, han + han, 5, han, TEXT_CUT},
        // A replacement that does not fit is cut like any character.
        {&kUtf8, "ab\xFF", 2, "ab", TEXT_REPLACED | TEXT_CUT},
        // A run of ASCII is cut where the room ends, and the text after it
        // goes on being converted when it fits.
        {&kLatin1, "abcdef", 4, "abcd", TEXT_CUT},
        {&kLatin1, "abcd", 4, "abcd", 0},
        {&kLatin1, std::string("a\0b", 3) + eAcute + "cd" + han, 255, std::string("a\0b\xE9" "cd?", 7), TEXT_REPLACED},
        {&kDoubleByte, "ab" + han + "cd", 5, "ab" + Dbcs(0x4E2D) + "c", TEXT_CUT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text + " in " + std::to_string(row.room));
        uint32_t changes;
        EXPECT_EQ(row.expected, Convert(*row.encoder, row.text, row.room, &changes));
        EXPECT_EQ(row.changes, changes);
    }
}

TEST(NameCodec, Utf8SequencesDecodedOnlyWhenWellFormed) {
    struct Row {
        std::string bytes;
        size_t length;
        uint32_t codePoint;
    } rows[] = {
        {"A", 1, 'A'},
        {"\xC3\xA9", 2, 0xE9},
        {"\xE4\xB8\xAD", 3, 0x4E2D},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xC0\xAF", 0, 0},           // overlong '/'
        {"\xE0\x80\xAF", 0, 0},       // overlong '/'
        {"\xED\xA0\x80", 0, 0},       // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},   // beyond U+10FFFF
        {"\x80", 0, 0},               // a continuation byte alone
        {"\xE4\xB8", 0, 0},           // cut short
    };
    for (const Row& row : rows) {
        uint32_t c = 0;
        EXPECT_EQ(row.length, DecodeUtf8Char(row.bytes.data(), row.bytes.size(), &c)) << row.bytes;
        if (row.length) EXPECT_EQ(row.codePoint, c);
    }
}

// What the listing counts and says: names with replaced characters, names cut
// to their field, and a tar name that is not UTF-8 read as Latin-1.
TEST(NameCodec, ListingCountsReplacedAndCutNames) {
    fixture::Emitted emitted;
    ListingWriter w;
    ListingInit(&w, LISTING_CAPACITY, fixture::Collect, &emitted);
    ListingStatus s;
    ResetListingStatus(&s, 0);
    ListingEnvironment env = fixture::TestEnvironment();  // Latin-1

    std::string han = "\xE4\xB8\xAD";
    std::string longName;
    for (int i = 0; i < 100; i++) longName += "\xC3\xA9";  // 100 letters of two UTF-8 bytes
    // A tar whose name is Latin-1 bytes, not UTF-8, lists that name.
    fixture::TarItem latin1;
    latin1.name = "dir/\xE9t\xE9.txt";
    TarRun tar(fixture::BuildTar({latin1}), false, LISTING_CAPACITY, env);
    ASSERT_EQ(1u, tar.listing.status.listed);
    EXPECT_EQ("\xE9t\xE9.txt", tar.Entry(0).name);
    ArchiveEntry fromTar;
    ResetEntry(&fromTar);
    fromTar.path = latin1.name;
    fromTar.pathKind = TEXT_LATIN1;

    struct Row {
        std::string path;
        std::string name;  // as the record holds it
    } rows[] = {
        {"plain.txt", "plain.txt"},
        {"dir/" + han + ".txt", "?.txt"},
        {han + "/" + han + han + ".txt", "??.txt"},
        {longName, std::string(100, '\xE9')},
    };
    for (const Row& row : rows) {
        ArchiveEntry e;
        ResetEntry(&e);
        e.path = row.path;
        ASSERT_TRUE(ListingAddEntry(&w, &s, e, env.codec));
    }
    ASSERT_TRUE(ListingAddEntry(&w, &s, fromTar, env.codec));
    // A name whose UTF-8 form is longer than a field, in a UTF-8 code page.
    ArchiveEntry cut;
    ResetEntry(&cut);
    cut.path = longName + longName;
    CharEncoder utf8 = kUtf8;
    ASSERT_TRUE(ListingAddEntry(&w, &s, cut, utf8));
    // A name of ASCII letters only, longer than a field: cut at the field's end.
    ArchiveEntry asciiCut;
    ResetEntry(&asciiCut);
    asciiCut.path = "dir/" + std::string(300, 'a');
    ASSERT_TRUE(ListingAddEntry(&w, &s, asciiCut, env.codec));
    // A Latin-1 tar path of 600 letters in a folder of 300: both fields are
    // cut to what they hold, counted once.
    ArchiveEntry latinLong;
    ResetEntry(&latinLong);
    latinLong.path = std::string(300, '\xE9') + "/" + std::string(600, '\xE8');
    latinLong.pathKind = TEXT_LATIN1;
    ASSERT_TRUE(ListingAddEntry(&w, &s, latinLong, env.codec));
    ListingComplete(&w, &s);

    EXPECT_EQ(2u, s.namesReplaced);
    EXPECT_EQ(3u, s.namesCut);
    fixture::ReadEntry latinRead = fixture::ReadBack(emitted, 7);
    EXPECT_EQ(std::string(255, '\xE8'), latinRead.name);
    EXPECT_EQ(std::string(255, '\xE9'), latinRead.path);
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++)
        EXPECT_EQ(rows[i].name, fixture::ReadBack(emitted, (int16_t)i).name) << i;
    EXPECT_EQ("\xE9t\xE9.txt", fixture::ReadBack(emitted, 4).name);
    std::string cutName = fixture::ReadBack(emitted, 5).name;
    EXPECT_EQ(254u, cutName.size());  // 127 whole letters: the 128th would split at byte 255
    EXPECT_EQ(std::string(255, 'a'), fixture::ReadBack(emitted, 6).name);
    EXPECT_EQ("dir", fixture::ReadBack(emitted, 6).path);
    EXPECT_EQ(
        "2 names hold characters this system's code page lacks; they are shown replaced. "
        "3 names are too long to be shown whole and are shown cut.",
        ListingMessage(s));
}
