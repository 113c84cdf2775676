// ZIP archives built byte by byte: what each kind of entry shows, names in
// their code pages, ZIP64, data in front of the archive, extraction results,
// and damaged or cut archives.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/formats/cp437.h"
#include "host/formats/extract_recording.h"
#include "tests/native/archive_fixture.h"
#include "tests/native/zip_run.h"

using namespace fixture;

namespace {

Bytes Le32(uint32_t v) {
    Bytes b;
    Put32(&b, v);
    return b;
}

ZipItem Item(const std::string& name, const std::string& data = "", uint16_t method = 0) {
    ZipItem it;
    it.name = name;
    it.data = data;
    it.method = method;
    return it;
}

}  // namespace

TEST(ZipEntries, FieldsOfEachKindOfEntry) {
    std::vector<ZipItem> items;
    items.push_back(Item("docs/readme.txt", "plain text", 0));
    items.push_back(Item("docs/big.txt", std::string(5000, 'a'), 8));
    ZipItem dir = Item("docs/sub/");
    dir.externalAttributes = 040755u << 16;
    items.push_back(dir);
    ZipItem dosDir = Item("WINDIR");
    dosDir.madeBy = 0x0014;
    dosDir.externalAttributes = 0x10;
    items.push_back(dosDir);
    ZipItem secret = Item("secret.txt", "xxxxxxxxxxxx", 0);
    secret.flags = 1;
    items.push_back(secret);
    items.push_back(Item("a.bz2", "BZh9", 12));
    items.push_back(Item("a.lzma", "data", 14));
    items.push_back(Item("a.d64", "data", 9));
    items.push_back(Item("a.ppmd", "data", 98));
    ZipItem aes = Item("aes.txt", "0123456789abcdef", 99);
    aes.flags = 1;
    aes.extra = Extra(0x9901, Bytes{2, 0, 'A', 'E', 3, 8, 0});
    items.push_back(aes);
    ZipItem link = Item("bin/tool", "../lib/tool.so", 0);
    link.externalAttributes = 0120777u << 16;
    items.push_back(link);
    ZipItem commented = Item("notes.txt", "n", 0);
    commented.comment = "a comment";
    items.push_back(commented);
    ZipItem stamped = Item("stamped.txt", "s", 0);
    Bytes ut{1};
    Bytes t = Le32(1614859567);  // 2021-03-04 12:06:07 UTC
    ut.insert(ut.end(), t.begin(), t.end());
    stamped.extra = Extra(0x5455, ut);
    items.push_back(stamped);

    ZipRun run(BuildZip(items));
    ASSERT_TRUE(run.opened);
    EXPECT_FALSE(run.listing.status.damaged);
    // The directories, by name or by attribute, are not listed.
    ExpectEntries(run.emitted, run.listing.status.listed,
                  {
                      {"readme.txt", "docs", 0, "", "", 10},
                      {"big.txt", "docs", 1, "", "", 5000},
                      {"secret.txt", "", 0, "TFFT", "", 12},
                      {"a.bz2", "", 3, "TT", "", 4},
                      {"a.lzma", "", 4, "TT", "", 4},
                      {"a.d64", "", 2, "TT", "", 4},
                      {"a.ppmd", "", 6, "TT", "", 4},
                      {"aes.txt", "", 1, "TFFT", "", 16},
                      {"notes.txt", "", 0, "", "a comment", 1},
                      {"stamped.txt", "", 0, "", "", 1},
                      // A link out of the archive comes after every entry that can be saved.
                      {"tool", "bin", 0, "TFT", "-> ../lib/tool.so", 14},
                  });
    // The DOS date and time as stored, or the Unix time of the extra field.
    EXPECT_EQ(Dos(2021, 3, 4), run.Entry(0).date);
    EXPECT_EQ(DosT(12, 0, 0), run.Entry(0).time);
    EXPECT_EQ(Dos(2021, 3, 4), run.Entry(9).date);
    EXPECT_EQ(DosT(12, 6, 6), run.Entry(9).time);
}

TEST(ZipEntries, NamesInTheirCodePages) {
    std::vector<ZipItem> items;
    items.push_back(Item("\x81" "ber/gr\xE1" "n.txt"));  // code page 437: 0x81 is u umlaut, 0xE1 sharp s
    ZipItem utf8 = Item("Gr\xC3\xBC\xC3\x9F" "e/na\xC3\xAF" "ve.txt");
    utf8.flags = 0x0800;
    items.push_back(utf8);
    ZipItem badUtf8 = Item("caf\x82.txt");  // flagged UTF-8 but is not: read as code page 437
    badUtf8.flags = 0x0800;
    items.push_back(badUtf8);
    // A UTF-8 name in an extra field, valid while its CRC matches the plain name.
    std::string plain = "plain.txt";
    Bytes up{1};
    Bytes crc = Le32(Crc(plain));
    up.insert(up.end(), crc.begin(), crc.end());
    PutText(&up, "\xC3\xA9t\xC3\xA9.txt");
    ZipItem unicode = Item(plain);
    unicode.extra = Extra(0x7075, up);
    items.push_back(unicode);
    ZipItem stale = Item("renamed.txt");
    stale.extra = Extra(0x7075, up);
    items.push_back(stale);
    items.push_back(Item("dos\\style\\name.txt"));
    // Unflagged bytes that happen to be UTF-8: code page 437 from a DOS or
    // Windows archiver, UTF-8 from a Unix one.
    ZipItem fromDos = Item("\xC3\xA4\xE2\x82\xAC.txt");
    fromDos.madeBy = 0x0014;
    items.push_back(fromDos);
    items.push_back(Item("\xC3\xA4\xE2\x82\xAC.txt"));

    ZipRun run(BuildZip(items));
    ASSERT_EQ(items.size(), run.listing.status.listed);
    struct {
        const char* path;
        const char* name;
    } expected[] = {
        {"\xFC" "ber", "gr\xDFn.txt"},
        {"Gr\xFC\xDF" "e", "na\xEFve.txt"},
        {"", "caf\xE9.txt"},
        {"", "\xE9t\xE9.txt"},
        {"", "renamed.txt"},
        {"dos\\style", "name.txt"},
        {"", "?\xF1?\xE9\xBC.txt"},  // box drawing and Greek are not in Latin-1
        {"", "\xE4?.txt"},
    };
    for (size_t i = 0; i < items.size(); i++) {
        ReadEntry e = run.Entry((int16_t)i);
        EXPECT_EQ(expected[i].path, e.path) << i;
        EXPECT_EQ(expected[i].name, e.name) << i;
    }
}

TEST(ZipEntries, CodePage437TableSpotChecks) {
    struct {
        uint8_t byte;
        uint16_t unicode;
    } table[] = {{'A', 'A'}, {0x80, 0x00C7}, {0x81, 0x00FC}, {0x9E, 0x20A7}, {0xB0, 0x2591},
                 {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xFE, 0x25A0}, {0xFF, 0x00A0}};
    for (const auto& row : table) EXPECT_EQ(row.unicode, Cp437ToUnicode(row.byte)) << (int)row.byte;
    EXPECT_EQ("\xE2\x82\xA7", Cp437ToUtf8("\x9E", 1));
    struct {
        const char* text;
        bool valid;
    } utf8[] = {{"abc", true}, {"\xC3\xA9", true}, {"\xC3", false}, {"\xC0\xAF", false},
                {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xF0\x9F\x98\x80", true}};
    for (const auto& row : utf8) EXPECT_EQ(row.valid, IsValidUtf8(row.text, strlen(row.text))) << row.text;
}

TEST(ZipEntries, Zip64SizesAndCounts) {
    std::vector<ZipItem> items;
    ZipItem huge = Item("huge.bin", "tiny");
    huge.zip64 = true;
    huge.claimedSize = 5ull << 30;
    items.push_back(huge);
    ZipItem reserved = Item("reserved.bin", "tiny");
    reserved.zip64 = true;
    reserved.claimedSize = 0xFFFFFFFFull;
    items.push_back(reserved);
    ZipItem largest = Item("largest.bin", "tiny");
    largest.zip64 = true;
    largest.claimedSize = 0xFFFFFFFEull;
    items.push_back(largest);
    ZipItem real = Item("real.txt", "a real zip64 entry, deflated", 8);
    real.zip64 = true;
    real.descriptor = true;
    items.push_back(real);
    ZipOptions o;
    o.zip64End = true;
    ZipRun run(BuildZip(items, o));
    ASSERT_TRUE(run.opened);
    EXPECT_TRUE(run.listing.directory.zip64);
    EXPECT_FALSE(run.listing.status.damaged);
    ASSERT_EQ(4u, run.listing.status.listed);
    EXPECT_EQ(0xFFFFFFFE, run.Entry(0).size);
    EXPECT_EQ(0xFFFFFFFE, run.Entry(1).size);
    EXPECT_EQ(0xFFFFFFFE, run.Entry(2).size);
    Collected out;
    EXPECT_EQ(EXTRACT_OK, run.Extract(3, &out));
    EXPECT_EQ("a real zip64 entry, deflated", out.data);
}

TEST(ZipEntries, DataInFrontOfTheArchive) {
    ZipOptions o;
    o.prefix = "MZ" + std::string(3000, '\x90');
    o.archiveComment = "an archive comment, ignored";
    ZipRun run(BuildZip({Item("one.txt", "first", 8), Item("two.txt", "second", 0)}, o));
    ASSERT_TRUE(run.opened);
    EXPECT_FALSE(run.listing.status.damaged);
    ASSERT_EQ(2u, run.listing.status.listed);
    EXPECT_EQ("two.txt", run.Entry(1).name);
    for (int i = 0; i < 2; i++) {
        Collected out;
        EXPECT_EQ(EXTRACT_OK, run.Extract(i, &out));
        EXPECT_EQ(i == 0 ? "first" : "second", out.data);
    }
}

TEST(ZipEntries, EmptyArchivesOpenAndOtherFilesDoNot) {
    const char* samples[] = {"", "PK", "just some text that is not an archive at all"};
    for (const char* s : samples) {
        Bytes b(s, s + strlen(s));
        ZipRun run(b);
        EXPECT_FALSE(run.opened) << s;
    }
    ZipRun empty(BuildZip({}));
    ASSERT_TRUE(empty.opened);
    EXPECT_TRUE(empty.listing.status.finished);
    EXPECT_FALSE(empty.listing.status.damaged);
    EXPECT_EQ(0u, empty.listing.status.listed);
    EXPECT_TRUE(empty.emitted.chunks.empty());
}

TEST(ZipExtract, ResultCodes) {
    std::string text = "The quick brown fox jumps over the lazy dog. ";
    for (int i = 0; i < 6; i++) text += text;
    ZipItem badCrc = Item("bad-crc.txt", text, 8);
    badCrc.crcDelta = 1;
    ZipItem longer = Item("claims-more.txt", text, 8);
    longer.claimedSize = text.size() + 10;
    ZipItem shorter = Item("claims-less.txt", text, 8);
    shorter.claimedSize = text.size() - 10;
    ZipItem storedMismatch = Item("stored-mismatch.txt", text, 0);
    storedMismatch.claimedSize = 3;
    ZipItem encrypted = Item("enc.txt", text, 0);
    encrypted.flags = 1;
    std::vector<ZipItem> items = {Item("stored.txt", text, 0), Item("deflated.txt", text, 8),
                                  Item("empty.txt", "", 0), badCrc, longer, shorter, storedMismatch,
                                  encrypted, Item("bzip.bin", text, 12), Item("corrupt.txt", text, 8)};
    Bytes zip = BuildZip(items);
    // Spoil the deflated data of the last entry, just behind its local header.
    std::string name = "corrupt.txt";
    size_t at = std::search(zip.begin(), zip.end(), name.begin(), name.end()) - zip.begin() + name.size();
    for (int i = 0; i < 6; i++) zip[at + 3 + i] ^= 0x5A;
    ZipRun run(zip);
    ASSERT_EQ(items.size(), run.listing.status.listed);

    // What was written: all of it, less than all, or whatever the damage gave.
    enum { ALL, LESS, ANY };
    struct {
        uint16_t result;
        int output;
    } expected[] = {{EXTRACT_OK, ALL},     {EXTRACT_OK, ALL},      {EXTRACT_OK, ALL},
                    {EXTRACT_DAMAGED, ALL}, {EXTRACT_DAMAGED, ALL}, {EXTRACT_DAMAGED, LESS},
                    {EXTRACT_DAMAGED, LESS}, {EXTRACT_FAILED, LESS}, {EXTRACT_FAILED, LESS},
                    {EXTRACT_DAMAGED, ANY}};
    for (size_t i = 0; i < items.size(); i++) {
        Collected out;
        EXPECT_EQ(expected[i].result, run.Extract((int32_t)i, &out)) << items[i].name;
        if (expected[i].output == ALL) EXPECT_EQ(items[i].data, out.data) << items[i].name;
        if (expected[i].output == LESS) EXPECT_LT(out.data.size(), text.size()) << items[i].name;
    }
    // A failing write is a plain failure, an entry number not listed too.
    Collected failing;
    failing.failWrites = true;
    EXPECT_EQ(EXTRACT_FAILED, run.Extract(0, &failing));
    Collected none;
    EXPECT_EQ(0xFFFF, run.Extract((int32_t)items.size(), &none));
}

// Data that compresses very well leaves output pending after the last byte of
// input has gone in: every entry is read to the end of its stream.
TEST(ZipExtract, WellCompressedDataIsReadToTheEndOfItsStream) {
    const size_t sizes[] = {65536, 65537, 131072, 262304, 1000000};
    for (size_t size : sizes) {
        std::string data(size, 'A');
        ZipRun run(BuildZip({Item("a.txt", data, 8)}));
        Collected out;
        EXPECT_EQ(EXTRACT_OK, run.Extract(0, &out)) << size;
        EXPECT_TRUE(out.data == data) << size << ": " << out.data.size() << " bytes";
    }
    // A stream cut short still says so.
    Bytes zip = BuildZip({Item("a.txt", std::string(262304, 'A'), 8)});
    ZipRun whole(zip);
    ZipHeader h;
    ASSERT_TRUE(ZipListedHeader(&whole.listing, 0, &h));
    h.compressedSize -= 2;
    Collected out;
    EXPECT_EQ(EXTRACT_DAMAGED, ZipExtract(whole.listing.window, h, SinkOf(&out), ExtractProgress{&out, CollectProgress}));
}

TEST(ZipExtract, ProgressRisesToAHundredAndCanStop) {
    std::string data;
    for (int i = 0; i < 300000; i++) data += (char)('a' + (i * 7 + i / 13) % 26);
    ZipRun run(BuildZip({Item("big.txt", data, 8), Item("small.txt", "x", 0)}));
    Collected out;
    ASSERT_EQ(EXTRACT_OK, run.Extract(0, &out));
    EXPECT_EQ(data, out.data);
    ASSERT_GE(out.percents.size(), 3u);
    EXPECT_EQ(0u, out.percents.front());
    EXPECT_EQ(100u, out.percents.back());
    for (size_t i = 1; i < out.percents.size(); i++) EXPECT_LT(out.percents[i - 1], out.percents[i]);

    Collected stopped;
    stopped.stopAfterReports = 3;
    EXPECT_EQ(EXTRACT_FAILED, run.Extract(0, &stopped));
    EXPECT_EQ(3u, stopped.percents.size());
    EXPECT_LT(stopped.data.size(), data.size());
}

// An extraction recorded ahead and replayed later gives the sink and the
// progress what the extraction gives them directly, whether it runs whole, is
// stopped at any report, meets a failing write or damaged data.
TEST(ZipExtract, RecordedAheadAndReplayedGivesTheSame) {
    std::string data;
    for (int i = 0; i < 300000; i++) data += (char)('a' + (i * 7 + i / 13) % 26);
    ZipItem badCrc = Item("bad-crc.txt", data, 8);
    badCrc.crcDelta = 1;
    std::vector<ZipItem> items = {Item("big.txt", data, 8), Item("stored.txt", data.substr(0, 70000), 0),
                                  Item("empty.txt", "", 0), badCrc, Item("small.txt", "x", 8)};
    ZipRun run(BuildZip(items));
    ASSERT_EQ(items.size(), run.listing.status.listed);
    for (int32_t entry = 0; entry < (int32_t)items.size(); entry++) {
        SCOPED_TRACE(items[entry].name);
        ZipHeader h;
        ASSERT_TRUE(ZipListedHeader(&run.listing, entry, &h));
        ExtractRecording recording;
        RecordingClear(&recording);
        recording.result = ZipExtract(run.listing.window, h, RecordingSink(&recording), RecordingProgress(&recording));

        Collected whole;
        uint16_t direct = run.Extract(entry, &whole);
        std::vector<Collected> cases(whole.percents.size() + 1);
        for (size_t k = 0; k < whole.percents.size(); k++) cases[k].stopAfterReports = (int)k + 1;
        cases.back().failWrites = true;
        cases.push_back(Collected());
        for (Collected& asked : cases) {
            Collected fromReplay = asked, fromDirect = asked;
            uint16_t replayed =
                ReplayRecording(recording, SinkOf(&fromReplay), ExtractProgress{&fromReplay, CollectProgress});
            EXPECT_EQ(run.Extract(entry, &fromDirect), replayed) << asked.stopAfterReports;
            EXPECT_EQ(fromDirect.data, fromReplay.data) << asked.stopAfterReports;
            EXPECT_EQ(fromDirect.percents, fromReplay.percents) << asked.stopAfterReports;
            EXPECT_EQ(fromDirect.reason, fromReplay.reason) << asked.stopAfterReports;
            EXPECT_EQ(fromDirect.timed, fromReplay.timed) << asked.stopAfterReports;
            EXPECT_EQ(0, memcmp(&fromDirect.time, &fromReplay.time, sizeof fromDirect.time));
        }
        EXPECT_EQ(direct, recording.result);
    }
    // A hole passed over ahead reaches a sink that cannot pass over holes as
    // written zeros.
    ExtractRecording holes;
    RecordingClear(&holes);
    ExtractSink recorder = RecordingSink(&holes);
    recorder.write(recorder.context, "ab", 2);
    recorder.skip(recorder.context, 70000);
    recorder.write(recorder.context, "c", 1);
    holes.result = EXTRACT_OK;
    Collected flat;
    flat.takesHoles = false;
    EXPECT_EQ(EXTRACT_OK, ReplayRecording(holes, SinkOf(&flat), ExtractProgress{&flat, CollectProgress}));
    EXPECT_EQ("ab" + std::string(70000, '\0') + "c", flat.data);
}

// Every way of cutting an archive short: the listing ends, says the archive is
// damaged, and lists only entries that are really there. Cut right before the
// central directory, the local headers still give every file, also those whose
// sizes follow their data, and leave the directory out as the central one does.
TEST(ZipDamage, EveryCutListsWhatCanBeRead) {
    std::vector<ZipItem> items = {Item("a.txt", "alpha alpha alpha", 8), Item("dir/"),
                                  Item("dir/b.txt", std::string(3000, 'b'), 0),
                                  Item("dir/c.txt", std::string(4000, 'c'), 8), Item("d.txt", "delta", 0)};
    items[2].descriptor = true;
    items[3].descriptor = true;
    std::vector<ZipItem> files = {items[0], items[2], items[3], items[4]};
    Bytes full = BuildZip(items);
    size_t centralStart = 0;
    for (size_t i = 0; i + 4 <= full.size(); i++)
        if (full[i] == 'P' && full[i + 1] == 'K' && full[i + 2] == 1 && full[i + 3] == 2) {
            centralStart = i;
            break;
        }
    ASSERT_GT(centralStart, 0u);

    for (size_t cut = 0; cut < full.size(); cut++) {
        Bytes part(full.begin(), full.begin() + cut);
        ZipRun run(part);
        if (!run.opened) continue;
        SCOPED_TRACE(cut);
        ASSERT_TRUE(run.listing.status.finished);
        EXPECT_TRUE(run.listing.status.damaged);
        EXPECT_FALSE(ListingMessage(run.listing.status).empty());
        ASSERT_LE(run.listing.status.listed, files.size());
        ExpectWellFormedChunks(run.emitted, run.listing.status.listed);
        for (uint32_t e = 0; e < run.listing.status.listed; e++) {
            std::string dir, name;
            SplitEntryPath(files[e].name, &dir, &name);
            EXPECT_EQ(name, run.Entry((int16_t)e).name);
        }
        if (cut == centralStart) {
            ASSERT_EQ(files.size(), run.listing.status.listed);
            for (size_t e = 0; e < files.size(); e++) {
                Collected out;
                EXPECT_EQ(EXTRACT_OK, run.Extract((int32_t)e, &out)) << files[e].name;
                EXPECT_EQ(files[e].data, out.data);
                EXPECT_EQ((int64_t)files[e].data.size(), run.Entry((int16_t)e).size);
            }
        }
    }
}

// An end record whose directory size is short of the records: they go on up
// to the end record, as unzip finds them, and the archive is whole.
TEST(ZipDamage, DirectorySizeShortOfItsRecords) {
    Bytes zip = BuildZip({Item("first.txt", "first", 0), Item("second.txt", "second", 8)});
    size_t e = zip.size() - 22;
    ASSERT_EQ(0x06054b50u, (uint32_t)zip[e] | (uint32_t)zip[e + 1] << 8 | (uint32_t)zip[e + 2] << 16 | (uint32_t)zip[e + 3] << 24);
    uint32_t size = zip[e + 12] | zip[e + 13] << 8;
    for (uint32_t shortBy : {16u, 1u}) {
        SCOPED_TRACE(shortBy);
        Bytes patched = zip;
        patched[e + 12] = (uint8_t)(size - shortBy);
        patched[e + 13] = (uint8_t)((size - shortBy) >> 8);
        ZipRun run(patched);
        ASSERT_TRUE(run.opened);
        EXPECT_FALSE(run.listing.status.damaged);
        ASSERT_EQ(2u, run.listing.status.listed);
        Collected out;
        EXPECT_EQ(EXTRACT_OK, run.Extract(1, &out));
        EXPECT_EQ("second", out.data);
    }
}

TEST(ZipDamage, BrokenDirectoryKeepsTheEntriesBeforeIt) {
    std::vector<ZipItem> items = {Item("1.txt", "1"), Item("2.txt", "2"), Item("3.txt", "3")};
    Bytes zip = BuildZip(items);
    // The third central record's signature.
    int seen = 0;
    for (size_t i = 0; i + 4 <= zip.size(); i++)
        if (zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == 1 && zip[i + 3] == 2 && ++seen == 3) zip[i] = 'X';
    ZipRun broken(zip);
    EXPECT_TRUE(broken.listing.status.damaged);
    EXPECT_EQ(2u, broken.listing.status.listed);

    // An end record counting more entries than the directory holds.
    ZipOptions o;
    o.countDelta = 2;
    ZipRun overcounted(BuildZip(items, o));
    EXPECT_TRUE(overcounted.listing.status.damaged);
    EXPECT_EQ(3u, overcounted.listing.status.listed);
    EXPECT_NE(std::string::npos, ListingMessage(overcounted.listing.status).find("3 entries could be read"));
}

// Central records that point into another entry's data (a bomb of copies of
// one entry) are listed but refused, and the message says why; the entry
// whose data it is extracts, and entries side by side are never taken for
// overlapping.
TEST(ZipDamage, EntriesSharingDataAreListedAndRefused) {
    const std::string big(100000, 'x');
    std::vector<ZipItem> items = {Item("first.bin", big, 8), Item("copy1.bin", big, 8), Item("copy2.bin", big, 8),
                                  Item("inside.bin", big, 8), Item("own.txt", "own")};
    Bytes zip = BuildZip(items);
    // The copies point at the first entry's local header, "inside" at a byte
    // within its data.
    std::vector<size_t> central;
    for (size_t i = 0; i + 4 <= zip.size(); i++)
        if (zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == 1 && zip[i + 3] == 2) central.push_back(i);
    ASSERT_EQ(5u, central.size());
    for (size_t k : {1, 2}) std::fill(zip.begin() + central[k] + 42, zip.begin() + central[k] + 46, 0);
    Bytes within = Le32(40);
    std::copy(within.begin(), within.end(), zip.begin() + central[3] + 42);

    ZipRun run(zip);
    EXPECT_FALSE(run.Status().damaged);
    ASSERT_EQ(5u, run.Status().listed);
    EXPECT_EQ(3u, run.Status().sharingData);
    EXPECT_EQ("3 entries overlap the data of another entry and cannot be saved.", ListingMessage(run.Status()));
    const char* flags[] = {"", "T", "T", "T", ""};
    for (int16_t e = 0; e < 5; e++) {
        EXPECT_EQ(flags[e], run.Entry(e).flags) << e;
        EXPECT_EQ(e == 0 || e == 4, !ZipEntryRefused(&run.listing, e)) << e;
    }
    Collected out;
    EXPECT_EQ(EXTRACT_OK, run.Extract(0, &out));
    EXPECT_TRUE(out.data == big);

    ZipRun plain(BuildZip(items));
    EXPECT_EQ(0u, plain.Status().sharingData);
    EXPECT_TRUE(ListingMessage(plain.Status()).empty());
}

// Records that come in another order than their entries' data (a directory
// written back to front, or shuffled) are told apart from records that share
// data, wherever the entry whose data it is stands among them.
TEST(ZipDamage, SharedDataIsFoundWhateverTheOrderOfTheRecords) {
    const std::string data(1000, 'y');
    std::vector<ZipItem> items;
    for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin", "x.bin", "y.bin"}) items.push_back(Item(name, data));
    Bytes zip = BuildZip(items);
    std::vector<size_t> central;
    size_t end = 0;
    for (size_t i = 0; i + 4 <= zip.size(); i++) {
        if (zip[i] != 'P' || zip[i + 1] != 'K') continue;
        if (zip[i + 2] == 1 && zip[i + 3] == 2) central.push_back(i);
        if (zip[i + 2] == 5 && zip[i + 3] == 6) end = i;
    }
    ASSERT_EQ(6u, central.size());
    ASSERT_GT(end, central.back());
    auto offsetOf = [&](size_t k) {
        const uint8_t* p = &zip[central[k] + 42];
        return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    };
    // x points into a's data, y into c's.
    for (auto [k, into] : {std::pair<size_t, size_t>{4, 0}, {5, 2}}) {
        Bytes at = Le32(offsetOf(into) + 40);
        std::copy(at.begin(), at.end(), zip.begin() + (ptrdiff_t)(central[k] + 42));
    }
    // The records in the order c, a, x, d, y, b.
    Bytes shuffled(zip.begin(), zip.begin() + (ptrdiff_t)central[0]);
    for (size_t k : {2, 0, 4, 3, 5, 1}) {
        size_t stop = k + 1 < central.size() ? central[k + 1] : end;
        shuffled.insert(shuffled.end(), zip.begin() + (ptrdiff_t)central[k], zip.begin() + (ptrdiff_t)stop);
    }
    shuffled.insert(shuffled.end(), zip.begin() + (ptrdiff_t)end, zip.end());

    ZipRun run(shuffled);
    EXPECT_FALSE(run.Status().damaged);
    ASSERT_EQ(6u, run.Status().listed);
    EXPECT_EQ(2u, run.Status().sharingData);
    const char* names[] = {"c.bin", "a.bin", "x.bin", "d.bin", "y.bin", "b.bin"};
    for (int16_t e = 0; e < 6; e++) {
        EXPECT_EQ(names[e], run.Entry(e).name) << e;
        EXPECT_EQ(e == 2 || e == 4, ZipEntryRefused(&run.listing, e)) << e;
    }
}
