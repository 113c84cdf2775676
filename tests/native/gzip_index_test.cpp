// Random access into gzip data through access points, and passes over a
// gzip-compressed tar begun at any entry's header: what they give is what
// reading from the start gives, and going back costs no pass from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string.h>

#include "host/formats/gzip_index.h"
#include "tests/native/archive_fixture.h"
#include "tests/native/library_run.h"

using namespace fixture;

// Reads at offsets in any order, by two cursors sharing the points, across
// the members of a file of three, with the points thinned out as they grow
// past their number: each read gives the bytes at its offset, stops where the
// data ends, and decompresses no more than from the latest point before it.
TEST(GzipIndex, ReadsAnyOffsetFromTheNearestPoint) {
    std::string data = Mixed(1, 900000) + Mixed(2, 5) + Mixed(3, 700000);
    Bytes file = Gzip(ToBytes(data.substr(0, 900000)));
    for (const Bytes& more : {Gzip(ToBytes(data.substr(900000, 5))), Gzip(ToBytes(data.substr(900005)))})
        file.insert(file.end(), more.begin(), more.end());
    HeldFile gz(file);
    GzipIndex index;
    GzipIndexInit(&index, gz.source, 32768, 16, GzipIndexLock{nullptr, nullptr, nullptr});
    GzipCursor* cursors[2] = {new GzipCursor, new GzipCursor};
    for (GzipCursor* c : cursors) GzipCursorInit(c, &index);

    std::mt19937 rng(7);
    std::vector<uint64_t> offsets = {0, 899990, 900003, 1599990, 1600000, 1600010, 12, 800000, 100};
    for (int i = 0; i < 200; i++) offsets.push_back(rng() % (data.size() + 100));
    std::vector<uint8_t> buffer(70000);
    for (size_t i = 0; i < offsets.size(); i++) {
        SCOPED_TRACE(offsets[i]);
        GzipCursor* c = cursors[i % 2];
        const uint64_t at = offsets[i];
        const uint32_t n = 1 + (uint32_t)(rng() % buffer.size());
        const uint64_t start = GzipIndexStartFor(&index, at);
        const uint64_t before = c->inflated;
        uint32_t got = GzipCursorRead(c, at, buffer.data(), n);
        uint32_t whole = at >= data.size() ? 0 : (uint32_t)std::min<uint64_t>(n, data.size() - at);
        ASSERT_EQ(whole, got);
        ASSERT_EQ(0, memcmp(buffer.data(), data.data() + at, got));
        EXPECT_LE(c->inflated - before, at - start + n);
    }
    EXPECT_GT(index.points.size(), 4u);
    EXPECT_LE(index.points.size(), 16u);
    EXPECT_GT(index.span, 32768u);
    for (size_t i = 1; i < index.points.size(); i++) EXPECT_LT(index.points[i - 1].out, index.points[i].out);
    for (GzipCursor* c : cursors) {
        GzipCursorEnd(c);
        delete c;
    }

    // Cut inside the second half of its first member: reads stop where the
    // bytes do, and what comes before the cut still reads.
    HeldFile cut(Bytes(file.begin(), file.begin() + (ptrdiff_t)(file.size() / 4)));
    GzipIndex cutIndex;
    GzipIndexInit(&cutIndex, cut.source, 32768, 64, GzipIndexLock{nullptr, nullptr, nullptr});
    GzipCursor* c = new GzipCursor;
    GzipCursorInit(c, &cutIndex);
    EXPECT_EQ(0u, GzipCursorRead(c, 800000, buffer.data(), 1000));
    EXPECT_TRUE(c->failed);
    ASSERT_EQ(1000u, GzipCursorRead(c, 1000, buffer.data(), 1000));
    EXPECT_EQ(0, memcmp(buffer.data(), data.data() + 1000, 1000));
    GzipCursorEnd(c);
    delete c;
}

// A gzip-compressed tar with GNU long names, pax headers, a directory and hard
// links: every entry extracted by passes begun at its header (in a shuffled
// order, backwards, and stopped at a report) gives what a pass from the start
// gives (result, bytes, reports, reason, time), and no entry beyond the first
// LIBRARY_JUMP_MARGIN bytes of data costs a pass from the start.
TEST(TarExtract, PassesBegunAtAnyHeaderOfAGzipTar) {
    std::vector<TarItem> items;
    for (int i = 0; i < 90; i++) {
        std::string name = "dir" + std::to_string(i % 7) + "/entry " + std::to_string(i) + ".bin";
        if (i % 11 == 3) {
            name = std::string(130, 'n') + std::to_string(i);
            TarItem longName;
            longName.name = "././@LongLink";
            longName.type = 'L';
            longName.data = name + std::string(1, '\0');
            longName.gnuMagic = true;
            items.push_back(longName);
        }
        if (i % 13 == 5) {
            TarItem pax;
            pax.name = "PaxHeaders/x";
            pax.type = 'x';
            pax.data = PaxRecord("mtime", std::to_string(1700000000 + i) + ".5");
            items.push_back(pax);
        }
        TarItem it;
        it.name = name;
        it.data = Mixed((uint32_t)i + 10, (size_t)((i * 7919) % 90000));
        it.mtime = 1614859567 + i * 60;
        if (i == 40) {
            it.type = '5';
            it.name = "folder/";
            it.data.clear();
        }
        if (i == 60 || i == 70) {
            it.type = '1';
            it.link = i == 60 ? "dir1/entry 8.bin" : "dir2/entry 86.bin";
            it.data.clear();
        }
        items.push_back(it);
    }
    Bytes tgz = Gzip(BuildTar(items));
    TarRun run(tgz, true);
    ASSERT_TRUE(LibraryListingSeekable(&run.listing));
    const int32_t listed = (int32_t)run.listing.status.listed;
    ASSERT_GT(listed, 80);

    auto extractAlone = [&](int32_t e, int stopAfter) {
        Collected out;
        out.stopAfterReports = stopAfter;
        LibraryRecord r;
        EXPECT_TRUE(LibraryListedRecord(&run.listing, e, &r));
        LibraryExtractor x;
        LibraryExtractorInit(&x);
        out.reason = std::to_string(LibraryExtract(&x, run.source, run.shape, r, SinkOf(&out),
                                                   ExtractProgress{&out, CollectProgress})) + " " + out.reason;
        LibraryExtractorClose(&x);
        return out;
    };
    std::vector<Collected> alone;
    for (int32_t e = 0; e < listed; e++) alone.push_back(extractAlone(e, -1));

    GzipIndex index;
    GzipIndexInit(&index, run.source, 65536, 512, GzipIndexLock{nullptr, nullptr, nullptr});
    GzipCursor* cursor = new GzipCursor;
    GzipCursorInit(cursor, &index);
    LibraryExtractor x;
    LibraryExtractorInit(&x);
    x.cursor = cursor;
    auto extract = [&](int32_t e, int stopAfter) {
        Collected out;
        out.stopAfterReports = stopAfter;
        LibraryRecord r;
        EXPECT_TRUE(LibraryListedRecord(&run.listing, e, &r));
        if (LibraryJumpPays(&run.listing, &index, &x, r)) EXPECT_TRUE(LibraryExtractorJump(&x, &run.listing, r));
        const uint32_t passes = x.passes;
        out.reason = std::to_string(LibraryExtract(&x, run.source, run.shape, r, SinkOf(&out),
                                                   ExtractProgress{&out, CollectProgress})) + " " + out.reason;
        if (run.listing.headerAt[(size_t)r.dataHeader] > LIBRARY_JUMP_MARGIN) EXPECT_EQ(passes, x.passes);
        return out;
    };
    auto expectSame = [](const Collected& a, const Collected& b) {
        EXPECT_EQ(a.reason, b.reason);
        EXPECT_EQ(a.data.size(), b.data.size());
        EXPECT_TRUE(a.data == b.data);
        EXPECT_EQ(a.percents, b.percents);
        EXPECT_EQ(a.timed, b.timed);
        EXPECT_EQ(a.time.seconds, b.time.seconds);
        EXPECT_EQ(a.time.nanoseconds, b.time.nanoseconds);
    };
    std::vector<int32_t> order;
    for (int32_t e = 0; e < listed; e++) order.push_back(e);
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    for (int32_t e = listed - 1; e >= 0; e--) order.push_back(e);
    for (int32_t e : order) {
        SCOPED_TRACE(e);
        expectSame(alone[(size_t)e], extract(e, -1));
    }
    EXPECT_GT(x.passes, 0u);
    EXPECT_GT(index.points.size(), 10u);
    // Stopped at its second report, and the entries after it whole.
    int32_t big = 0;
    for (int32_t e = 0; e < listed; e++)
        if (alone[(size_t)e].data.size() > alone[(size_t)big].data.size()) big = e;
    expectSame(extractAlone(big, 2), extract(big, 2));
    for (int32_t e : {big, 0, big - 1, listed - 1}) {
        SCOPED_TRACE(e);
        expectSame(alone[(size_t)e], extract(e, -1));
    }
    LibraryExtractorClose(&x);
    GzipCursorEnd(cursor);
    delete cursor;
}

// Only a tar in one gzip stream, listed whole and undamaged, takes passes
// begun at a header.
TEST(TarExtract, WhichArchivesTakePassesBegunAtAHeader) {
    std::vector<TarItem> items = {TarItem{"a.txt", "first"}, TarItem{"b.txt", "second"}};
    Bytes tar = BuildTar(items);
    Bytes tgz = Gzip(tar);
    Bytes twoMembers = Gzip(BuildTar({items[0]}, false));
    Bytes second = Gzip(BuildTar({items[1]}));
    twoMembers.insert(twoMembers.end(), second.begin(), second.end());
    const struct {
        Bytes bytes;
        bool seekable;
    } cases[] = {
        {tgz, true},
        {twoMembers, true},
        {tar, false},
        {Bytes(tgz.begin(), tgz.end() - 30), false},
    };
    for (const auto& c : cases) {
        TarRun run(c.bytes, true);
        EXPECT_EQ(c.seekable, LibraryListingSeekable(&run.listing)) << c.bytes.size();
    }
}
