// Laying out entries into chunks: numbering across chunks, one step at a time,
// the list's capacity, directories left out, and records that hold the bytes
// 0xFF 0xFF.
#include <gtest/gtest.h>

#include "tests/native/archive_fixture.h"
#include "tests/native/library_run.h"
#include "tests/native/zip_run.h"

using namespace fixture;

namespace {

std::vector<ZipItem> ManyItems(int count, const std::string& stem) {
    std::vector<ZipItem> items;
    for (int i = 0; i < count; i++) {
        ZipItem it;
        it.name = "folder" + std::to_string(i % 7) + "/" + stem + std::to_string(i) + ".txt";
        items.push_back(it);
    }
    return items;
}

}  // namespace

TEST(ArchiveListing, EntriesNumberedAcrossChunksOneStepAtATime) {
    std::vector<ZipItem> items = ManyItems(3000, std::string(40, 'n'));
    Bytes zip = BuildZip(items);
    MemorySpan span = {zip.data(), zip.size()};
    ZipListing listing;
    Emitted emitted;
    ASSERT_TRUE(ZipListingOpen(&listing, MemorySource(&span), LISTING_CAPACITY, Collect, &emitted));
    ListingEnvironment env = TestEnvironment();
    // Each step emits at most what it was allowed; the archive is not done
    // after the first one.
    EXPECT_EQ(1u, ZipListingStep(&listing, 1, env));
    EXPECT_FALSE(listing.status.sectionComplete);
    EXPECT_EQ(1u, emitted.chunks.size());
    EXPECT_EQ(3u, ZipListingStep(&listing, 3, env));
    int steps = 0;
    while (!listing.status.finished && steps++ < 1000) EXPECT_LE(ZipListingStep(&listing, 2, env), 2u);
    ASSERT_TRUE(listing.status.finished);
    EXPECT_TRUE(listing.status.sectionComplete);
    EXPECT_EQ(3000u, listing.status.listed);
    EXPECT_GT(emitted.chunks.size(), 10u);
    ExpectWellFormedChunks(emitted, 3000);
    for (int e = 0; e < 3000; e++) {
        ReadEntry r = ReadBack(emitted, (int16_t)e);
        ASSERT_EQ(std::string(40, 'n') + std::to_string(e) + ".txt", r.name) << e;
        ASSERT_EQ("folder" + std::to_string(e % 7), r.path) << e;
    }
    EXPECT_TRUE(ListingMessage(listing.status).empty());
    ZipListingClose(&listing);
}

TEST(ArchiveListing, EntriesBeyondTheCapacityAreCountedAndReported) {
    // The real capacity: entry numbers stay below 32,767.
    ZipRun full(BuildZip(ManyItems(33000, "f")));
    ASSERT_TRUE(full.listing.status.finished);
    EXPECT_EQ((uint32_t)LISTING_CAPACITY, full.listing.status.listed);
    EXPECT_EQ(33000u - LISTING_CAPACITY, full.listing.status.leftOut);
    EXPECT_FALSE(full.listing.status.damaged);
    ExpectWellFormedChunks(full.emitted, LISTING_CAPACITY);
    EXPECT_EQ(32766, full.emitted.chunks.back().last);
    EXPECT_EQ("f32766.txt", full.Entry(32766).name);
    EXPECT_EQ("233 entries are not listed: the list holds at most 32,767 entries.",
              ListingMessage(full.listing.status));

    // The rest is counted in bounded steps after the last chunk went out.
    ZipRun small(BuildZip(ManyItems(20000, "s")), 5);
    EXPECT_EQ(5u, small.listing.status.listed);
    EXPECT_EQ(19995u, small.listing.status.leftOut);
    EXPECT_EQ(1u, small.emitted.chunks.size());
    EXPECT_GE(small.steps, 3);
}

// Directories, in either format, take no entry number and do not count as
// left out; a step that passes over many of them still ends.
TEST(ArchiveListing, DirectoriesAreLeftOutOfTheList) {
    std::vector<std::string> names = {"a/", "a/1.txt", "a/b/", "a/b/2.txt", "c/", "c/3.txt", "d/", "e/",
                                      "e/4.txt", "e/5.txt", "f/"};
    std::vector<ZipItem> zipItems;
    std::vector<TarItem> tarItems;
    for (const std::string& n : names) {
        ZipItem z;
        z.name = n;
        zipItems.push_back(z);
        TarItem t;
        t.name = n;
        if (n.back() == '/') t.type = '5';
        tarItems.push_back(t);
    }
    ZipRun zip(BuildZip(zipItems), 3);
    TarRun tar(BuildTar(tarItems), false, 3);
    for (ListingRun* run : std::vector<ListingRun*>{&zip, &tar}) {
        const ListingStatus& status = run->Status();
        SCOPED_TRACE(run == &zip ? "zip" : "tar");
        EXPECT_FALSE(status.damaged);
        EXPECT_EQ(3u, status.listed);
        EXPECT_EQ(2u, status.leftOut);
        ExpectWellFormedChunks(run->emitted, status.listed);
        EXPECT_EQ("1.txt", run->Entry(0).name);
        EXPECT_EQ("2.txt", run->Entry(1).name);
        EXPECT_EQ("a/b", run->Entry(1).path);
        EXPECT_EQ("3.txt", run->Entry(2).name);
    }

    std::vector<ZipItem> many;
    for (int i = 0; i < 20000; i++) {
        ZipItem z;
        z.name = "dir" + std::to_string(i) + "/";
        many.push_back(z);
    }
    many.push_back(ZipItem());
    many.back().name = "last.txt";
    ZipRun manyDirs(BuildZip(many));
    EXPECT_EQ(1u, manyDirs.listing.status.listed);
    EXPECT_EQ("last.txt", manyDirs.Entry(0).name);
    EXPECT_GE(manyDirs.steps, 3);
}

// A chunk's last record is read only up to the first 0xFF 0xFF pair in it. Sizes
// of 65,535 and names ending in two 0xFF characters put such pairs into records;
// every field of every entry must still read back.
TEST(ArchiveListing, RecordsHoldingFFPairsKeepAllTheirFields) {
    std::vector<ZipItem> items;
    for (int i = 0; i < 400; i++) {
        ZipItem it;
        // Two pairs in every third record (name and size), one in the others.
        it.name = "entry" + std::to_string(i) + (i % 3 == 1 ? "\xC3\xBF\xC3\xBF" : "");
        it.flags = 0x0800;
        it.comment = i % 5 == 0 ? "with a comment" : "";
        it.data = "x";
        it.claimedSize = 65535;
        items.push_back(it);
    }
    ZipRun run(BuildZip(items));
    ASSERT_EQ(400u, run.listing.status.listed);
    ExpectWellFormedChunks(run.emitted, 400);
    for (int i = 0; i < 400; i++) {
        ReadEntry e = run.Entry((int16_t)i);
        SCOPED_TRACE(i);
        EXPECT_EQ("entry" + std::to_string(i) + (i % 3 == 1 ? "\xFF\xFF" : ""), e.name);
        EXPECT_EQ(65535, e.size);
        EXPECT_EQ(0, e.code);
        EXPECT_EQ(Dos(2021, 3, 4), e.date);
        EXPECT_EQ(DosT(12, 0, 0), e.time);
        EXPECT_EQ(i % 5 == 0 ? "with a comment" : "", e.text);
    }
}

TEST(ArchiveListing, RecordSafeAsLastFindsFieldsBehindAPair) {
    struct {
        std::vector<std::pair<uint8_t, std::string>> fields;
        bool safe;
    } table[] = {
        {{{1, "name"}, {9, std::string("\xFF\xFF\0\0", 4)}}, true},
        {{{9, std::string("\xFF\xFF\0\0", 4)}, {1, "name"}}, false},
        {{{1, "a\xFF"}, {7, "\xFF\x01"}}, true},  // a pair across two fields cannot occur: the header lies between
        {{{1, "n\xFF\xFF"}, {9, std::string("\xFF\xFF\0\0", 4)}}, false},
        {{{1, "plain"}, {5, std::string("\0\0", 2)}}, true},
    };
    for (const auto& row : table) {
        RecordBuilder r;
        RecordReset(&r);
        for (const auto& f : row.fields) RecordAddField(&r, f.first, f.second.data(), f.second.size());
        EXPECT_EQ(row.safe, RecordSafeAsLast(r.bytes, r.length));
    }
    // A composed record puts its one field holding a pair last.
    ArchiveEntry e;
    ResetEntry(&e);
    e.path = "dir/name";
    e.text = "a text";
    e.size = 0x1FFFF;
    e.kind = ENTRY_LINK;
    RecordBuilder r;
    ComposeEntryRecord(e, TestEnvironment().codec, &r);
    EXPECT_TRUE(RecordSafeAsLast(r.bytes, r.length));
}
