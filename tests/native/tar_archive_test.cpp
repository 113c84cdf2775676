// tar archives built byte by byte: header fields, GNU and pax extensions, each
// kind of entry, extraction plain and through gzip, damaged and cut archives,
// and the date arithmetic behind the entries' DOS dates.
#include <gtest/gtest.h>

#include "host/formats/dos_time.h"
#include "tests/native/archive_fixture.h"
#include "tests/native/library_run.h"

using namespace fixture;

namespace {

TarItem File(const std::string& name, const std::string& data) {
    TarItem it;
    it.name = name;
    it.data = data;
    return it;
}

TarItem Typed(const std::string& name, char type, const std::string& link = "") {
    TarItem it;
    it.name = name;
    it.type = type;
    it.link = link;
    return it;
}

TarItem Meta(char type, const std::string& data) {
    TarItem it;
    it.name = type == 'L' || type == 'K' ? "././@LongLink" : "PaxHeaders/x";
    it.type = type;
    it.data = data;
    it.gnuMagic = type == 'L' || type == 'K';
    return it;
}

}  // namespace

TEST(TarEntries, FieldsOfEachKindOfEntry) {
    std::string longPath = std::string(120, 'd') + "/" + std::string(110, 'f') + ".txt";
    std::string longTarget = "targets/" + std::string(300, 't');
    TarItem prefixed = File("file.txt", "in a prefixed directory");
    prefixed.prefix = "some/prefix";
    TarItem big = File("big.bin", std::string(70000, 'b'));
    big.base256Size = true;
    TarItem old = Typed("old/dir/", '\0');
    old.gnuMagic = true;
    std::vector<TarItem> items = {
        File("top.txt", "top level"),
        prefixed,
        Typed("adir/", '5'),
        Typed("adir/sym", '2', "../top.txt"),
        Typed("adir/hard", '1', "top.txt"),
        Typed("dev/tty0", '3'),
        Typed("dev/fifo", '6'),
        Meta('L', longPath + std::string(1, '\0')),
        File(longPath.substr(0, 100), "long named"),
        Meta('K', longTarget + std::string(1, '\0')),
        Typed("short/sym", '2', longTarget.substr(0, 100)),
        Meta('x', PaxRecord("path", "pax/\xC3\xA9t\xC3\xA9.txt") + PaxRecord("mtime", "1700000001.75") +
                      PaxRecord("size", "5")),
        File("ignored-name", "hello"),
        big,
        old,
        Typed("sparse.img", 'S'),
        Typed("unknown.type", 'Z'),
    };
    Bytes tar = BuildTar(items);
    TarRun run(tar);
    ASSERT_TRUE(run.listing.status.finished);
    EXPECT_FALSE(run.listing.status.damaged);

    // The directories, by type or by a name ending in '/', are not listed.
    // Links to a regular entry stand for it. What cannot be saved comes last,
    // in archive order: devices, FIFOs, and a symbolic link whose target is not
    // in the archive.
    ExpectEntries(run.emitted, run.listing.status.listed,
                  {
                      {"top.txt", "", 0, "", "", 9},
                      {"file.txt", "some/prefix", 0, "", "", 23},
                      {"sym", "adir", 0, "", "-> ../top.txt", 9},
                      {"hard", "adir", 0, "", "link to top.txt", 9},
                      {nullptr, nullptr, 0, "", "", 10},  // the long name, checked below
                      {"\xE9t\xE9.txt", "pax", 0, "", "", 5},
                      {"big.bin", "", 0, "", "", 70000},
                      {"sparse.img", "", 0, "", "", 0},
                      {"unknown.type", "", 0, "", "", 0},
                      {"tty0", "dev", 6, "TFT", "", 0},
                      {"fifo", "dev", 6, "TFT", "", 0},
                      {"sym", "short", 6, "TFT", nullptr, 0},
                  });
    EXPECT_EQ(std::string(110, 'f') + ".txt", run.Entry(4).name);
    EXPECT_EQ(std::string(120, 'd'), run.Entry(4).path);
    // The long link target, cut where a field ends.
    EXPECT_EQ(("-> " + longTarget).substr(0, 255), run.Entry(11).text);
    // The header's time, and the pax time with its fraction dropped.
    EXPECT_EQ(Dos(2021, 3, 4), run.Entry(0).date);
    EXPECT_EQ(DosT(12, 6, 6), run.Entry(0).time);
    EXPECT_EQ(Dos(2023, 11, 14), run.Entry(5).date);
    EXPECT_EQ(DosT(22, 13, 20), run.Entry(5).time);

    // Extraction: files and the links that stand for them give their data,
    // the rest refuse.
    struct {
        int entry;
        uint16_t result;
        std::string data;
    } extractions[] = {{0, EXTRACT_OK, "top level"},
                       {1, EXTRACT_OK, "in a prefixed directory"},
                       {2, EXTRACT_OK, "top level"},
                       {3, EXTRACT_OK, "top level"},
                       {4, EXTRACT_OK, "long named"},
                       {5, EXTRACT_OK, "hello"},
                       {6, EXTRACT_OK, std::string(70000, 'b')},
                       {7, EXTRACT_OK, ""},
                       {9, EXTRACT_FAILED, ""},
                       {11, EXTRACT_FAILED, ""}};
    for (const auto& x : extractions) {
        Collected out;
        EXPECT_EQ(x.result, run.Extract(x.entry, &out)) << x.entry;
        EXPECT_EQ(x.data, out.data) << x.entry;
    }

    // The same archive inside gzip: the entries say they are deflated.
    TarRun zipped(Gzip(tar), true);
    ASSERT_EQ(run.listing.status.listed, zipped.listing.status.listed);
    EXPECT_EQ(1, zipped.Entry(0).code);
    EXPECT_EQ(1, zipped.Entry(2).code);
    EXPECT_EQ(6, zipped.Entry(9).code);
}

TEST(TarEntries, GlobalPaxHeadersDoNotBelongToTheNextEntry) {
    std::vector<TarItem> items = {Meta('g', PaxRecord("comment", "whole archive")), File("a.txt", "A"),
                                  Meta('x', PaxRecord("path", "renamed.txt")), File("b.txt", "B")};
    TarRun run(BuildTar(items));
    ASSERT_EQ(2u, run.listing.status.listed);
    EXPECT_EQ("a.txt", run.Entry(0).name);
    EXPECT_EQ("renamed.txt", run.Entry(1).name);
    for (int i = 0; i < 2; i++) {
        Collected out;
        EXPECT_EQ(EXTRACT_OK, run.Extract(i, &out));
        EXPECT_EQ(i == 0 ? "A" : "B", out.data);
    }
}

TEST(TarEntries, WhatIsRecognisedAsAnArchive) {
    Bytes good = BuildTar({File("a", "a")});
    Bytes badSum = BuildTar({[] { TarItem t = File("a", "a"); t.checksumDelta = 1; return t; }()});
    struct {
        Bytes bytes;
        LibraryShape shape;
    } table[] = {
        {good, LIBRARY_ARCHIVE},
        {badSum, LIBRARY_NONE},
        {Gzip(good), LIBRARY_ARCHIVE},
        // gzip of anything else is a single compressed file.
        {Gzip(Bytes(600, 'x')), LIBRARY_SINGLE},
        {Bytes(600, 'x'), LIBRARY_NONE},
    };
    for (const auto& row : table) {
        MemorySpan span = {row.bytes.data(), row.bytes.size()};
        int format, filter;
        EXPECT_EQ(row.shape, LibraryIdentify(MemorySource(&span), &format, &filter));
    }
}

// Octal fields padded with spaces or NULs and base-256 values read as tar
// writers mean them.
TEST(TarEntries, NumericFields) {
    struct {
        std::string field;
        int64_t value;
    } table[] = {
        {std::string("00000000644\0", 12), 0644},
        {std::string("        755 ", 12), 0755},
        {std::string("\x80\0\0\0\0\0\0\x01\0\0\0\0", 12), (int64_t)1 << 32},
    };
    const uint32_t mtimeAt = 136, sumAt = 148;
    for (const auto& row : table) {
        Bytes tar = BuildTar({File("a", "a")});
        memcpy(&tar[mtimeAt], row.field.data(), 12);
        memset(&tar[sumAt], ' ', 8);
        uint32_t sum = 0;
        for (uint32_t i = 0; i < 512; i++) sum += tar[i];
        snprintf((char*)&tar[sumAt], 8, "%06o", sum);
        TarRun run(tar);
        ASSERT_EQ(1u, run.listing.status.listed);
        DosDateTime expected = DosFromUnixTime(row.value, LocalTimeConverter{nullptr, nullptr});
        EXPECT_EQ(expected.date, run.Entry(0).date);
        EXPECT_EQ(expected.time, run.Entry(0).time);
    }
}

// Reading on from the last extraction, and starting over for an entry behind
// it, give the same bytes through gzip; progress covers the data passed over.
TEST(TarExtract, ThroughGzipInAnyOrder) {
    std::string random;
    uint32_t x = 12345;
    for (int i = 0; i < 200000; i++) {
        x = x * 1103515245 + 12345;
        random += (char)(x >> 24);
    }
    std::vector<TarItem> items = {File("one", random), File("two", ""), File("three", "third entry"),
                                  File("four", random.substr(0, 1000))};
    TarRun run(Gzip(BuildTar(items)), true);
    ASSERT_EQ(4u, run.listing.status.listed);
    for (int entry : {2, 0, 3, 1, 1, 3}) {
        Collected out;
        EXPECT_EQ(EXTRACT_OK, run.Extract(entry, &out)) << entry;
        EXPECT_EQ(items[(size_t)entry].data, out.data) << entry;
        ASSERT_FALSE(out.percents.empty());
        EXPECT_EQ(100u, out.percents.back());
        for (size_t i = 1; i < out.percents.size(); i++) EXPECT_LT(out.percents[i - 1], out.percents[i]);
    }
    Collected stopped;
    stopped.stopAfterReports = 2;
    EXPECT_EQ(EXTRACT_FAILED, run.Extract(0, &stopped));
    EXPECT_LT(stopped.data.size(), random.size());
    Collected again;
    EXPECT_EQ(EXTRACT_OK, run.Extract(0, &again));
    EXPECT_EQ(random, again.data);
}

TEST(TarExtract, GzipMembersAndPadding) {
    Bytes first = BuildTar({File("a.txt", "member one")}, false);
    Bytes second = BuildTar({File("b.txt", "member two")});
    Bytes gz = Gzip(first);
    Bytes gz2 = Gzip(second);
    gz.insert(gz.end(), gz2.begin(), gz2.end());
    gz.resize(gz.size() + 700, 0);  // zero padding behind the last member
    TarRun run(gz, true);
    EXPECT_FALSE(run.listing.status.damaged);
    ASSERT_EQ(2u, run.listing.status.listed);
    Collected out;
    EXPECT_EQ(EXTRACT_OK, run.Extract(1, &out));
    EXPECT_EQ("member two", out.data);
}

// Every cut of an archive, plain or compressed: the listing ends, lists only the
// files whose headers were read, and calls the archive damaged unless the cut
// falls between two entries. Files cut inside their data extract the part
// that is there, and say that it was cut short.
TEST(TarDamage, EveryCutListsWhatCanBeRead) {
    std::vector<TarItem> items = {File("a.txt", std::string(700, 'a')),
                                  Meta('L', std::string(150, 'L') + std::string(1, '\0')),
                                  File("b.txt", std::string(1500, 'b')), Typed("dir/", '5'),
                                  File("c.txt", "c")};
    Bytes tar = BuildTar(items);
    // Where each entry's headers start, where its last header and its data end,
    // and where the entry ends with its padding; the directory is not listed.
    struct {
        size_t start, headerEnd, dataEnd, end;
        bool listed;
    } entries[] = {{0, 512, 1212, 1536, true},
                   {1536, 3072, 4572, 4608, true},
                   {4608, 5120, 5120, 5120, false},
                   {5120, 5632, 5633, 6144, true}};
    for (size_t cut = 0; cut < tar.size(); cut += (cut % 512 < 8 || cut % 512 > 504) ? 1 : 61) {
        Bytes part(tar.begin(), tar.begin() + cut);
        TarRun run(part);
        SCOPED_TRACE(cut);
        ASSERT_TRUE(run.listing.status.finished);
        std::vector<size_t> read;  // the listed entries whose headers were read
        bool between = cut >= 6144;  // cuts in the end blocks lose nothing
        for (size_t e = 0; e < 4; e++) {
            if (cut >= entries[e].headerEnd && entries[e].listed) read.push_back(e);
            if (cut == entries[e].start) between = true;
        }
        EXPECT_EQ(!between, run.listing.status.damaged);
        EXPECT_EQ(read.size(), run.listing.status.listed);
        ExpectWellFormedChunks(run.emitted, run.listing.status.listed);
        // A file cut inside its data gives the bytes that are there.
        for (size_t i = 0; i < read.size(); i++) {
            Collected out;
            bool cutShort = cut < entries[read[i]].dataEnd;
            EXPECT_EQ(cutShort ? EXTRACT_CUT_SHORT : EXTRACT_OK, run.Extract((int32_t)i, &out)) << i;
            if (cutShort) EXPECT_EQ(cut - entries[read[i]].headerEnd, out.data.size()) << i;
        }
    }
    // An empty file is an empty archive; every other cut of the compressed
    // stream is damaged unless it lost nothing.
    Bytes gz = Gzip(tar);
    for (size_t cut = 1; cut < gz.size(); cut++) {
        Bytes part(gz.begin(), gz.begin() + cut);
        TarRun run(part, true);
        SCOPED_TRACE(cut);
        ASSERT_TRUE(run.listing.status.finished);
        EXPECT_TRUE(run.listing.status.damaged || run.listing.status.listed == 3);
        EXPECT_LE(run.listing.status.listed, 3u);
    }
}

TEST(TarDamage, BadChecksumOrCorruptGzipStopsTheListing) {
    TarItem broken = File("broken.txt", "x");
    broken.checksumDelta = 7;
    TarRun run(BuildTar({File("good.txt", "g"), broken, File("after.txt", "a")}));
    EXPECT_TRUE(run.listing.status.damaged);
    EXPECT_EQ(1u, run.listing.status.listed);
    EXPECT_EQ("The archive is damaged or incomplete: 1 entry could be read.", ListingMessage(run.listing.status));

    std::string data;
    for (int i = 0; i < 100000; i++) data += (char)('a' + i % 23);
    Bytes gz = Gzip(BuildTar({File("first.txt", "first"), File("big.txt", data), File("last.txt", "last")}));
    gz[gz.size() / 2] ^= 0xFF;
    gz[gz.size() / 2 + 1] ^= 0xFF;
    TarRun corrupt(gz, true);
    EXPECT_TRUE(corrupt.listing.status.finished);
    EXPECT_TRUE(corrupt.listing.status.damaged);
    EXPECT_LE(corrupt.listing.status.listed, 3u);
}

// A stray byte behind the first end block is beyond the archive's end, as
// tar reads it: every entry is there and nothing is damaged. One in the
// first end block makes it a header that is not one, which tar calls damage.
TEST(TarDamage, BytesBehindTheEndBlockAreNotLookedAt) {
    Bytes tar = BuildTar({File("one.txt", "one"), File("two.txt", "two")});
    const size_t end = 2048;  // two entries of a header and a data block each
    struct {
        size_t at;
        bool damaged;
    } cases[] = {{end + 700, false}, {end + 1023, false}, {end + 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        Bytes stray = tar;
        stray.resize(10240, 0);
        stray[c.at] = 'A';
        TarRun run(stray);
        ASSERT_TRUE(run.listing.status.finished);
        EXPECT_EQ(c.damaged, run.listing.status.damaged);
        EXPECT_EQ(2u, run.listing.status.listed);
        Collected out;
        EXPECT_EQ(EXTRACT_OK, run.Extract(1, &out));
        EXPECT_EQ("two", out.data);
    }
}

TEST(TarListing, CapacityAndBoundedSteps) {
    std::vector<TarItem> items;
    for (int i = 0; i < 40; i++) items.push_back(File("f" + std::to_string(i), "data"));
    TarRun run(BuildTar(items), false, 25);
    EXPECT_EQ(25u, run.listing.status.listed);
    EXPECT_EQ(15u, run.listing.status.leftOut);

    // A compressed entry larger than one step passes over takes several steps
    // (the data comes in blocks, so a little more than two budgets).
    std::string huge((size_t)LIBRARY_STEP_BUDGET * 2 + 300000, 'z');
    TarRun big(Gzip(BuildTar({File("huge", huge), File("after", "after")})), true);
    EXPECT_EQ(2u, big.listing.status.listed);
    EXPECT_GE(big.steps, 3);
}

TEST(DosTime, PackingAndCalendar) {
    struct {
        int64_t unix;
        int year, month, day, hour, minute, second;
    } calendar[] = {
        {0, 1970, 1, 1, 0, 0, 0},
        {951782400, 2000, 2, 29, 0, 0, 0},
        {1709251199, 2024, 2, 29, 23, 59, 59},
        {-1, 1969, 12, 31, 23, 59, 59},
        {4354819199LL, 2107, 12, 31, 23, 59, 59},
    };
    for (const auto& row : calendar) {
        CivilTime t = CivilFromUnixTime(row.unix);
        EXPECT_EQ(row.year, t.year) << row.unix;
        EXPECT_EQ(row.month, t.month) << row.unix;
        EXPECT_EQ(row.day, t.day) << row.unix;
        EXPECT_EQ(row.hour * 3600 + row.minute * 60 + row.second, t.hour * 3600 + t.minute * 60 + t.second);
        EXPECT_EQ(row.unix, UnixTimeFromCivil(t));
    }
    LocalTimeConverter utc = {nullptr, nullptr};
    struct {
        int64_t unix;
        uint16_t date, time;
    } packed[] = {
        {315532800, Dos(1980, 1, 1), DosT(0, 0, 0)},
        {315532799, Dos(1980, 1, 1), DosT(0, 0, 0)},     // before 1980: the first packed time
        {-5000000000LL, Dos(1980, 1, 1), DosT(0, 0, 0)},
        {1614859567, Dos(2021, 3, 4), DosT(12, 6, 6)},   // odd seconds round down
        {4354819199LL, Dos(2107, 12, 31), DosT(23, 59, 58)},
        {4354819200LL, Dos(2107, 12, 31), DosT(23, 59, 58)},  // after 2107: the last
    };
    for (const auto& row : packed) {
        DosDateTime d = DosFromUnixTime(row.unix, utc);
        EXPECT_EQ(row.date, d.date) << row.unix;
        EXPECT_EQ(row.time, d.time) << row.unix;
    }
}
