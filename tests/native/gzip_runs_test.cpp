// Reading a gzip stream in runs of deflate blocks: every kind of stream zlib
// makes comes out whole, and a tar listed through the runs lists as it does
// through libarchive's own gzip reader, damaged or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string.h>

#include "host/formats/gzip_runs.h"
#include "tests/native/archive_fixture.h"
#include "tests/native/library_run.h"

using namespace fixture;

namespace {

struct GzipMaking {
    int level = 6;
    int strategy = Z_DEFAULT_STRATEGY;
    size_t flushEvery = 0;  // a full flush (a block boundary) after each so many bytes of data
};

// A one-member gzip file of data; *flushedAt gets where each flush ends in
// it (the next block's first byte).
Bytes MakeGzip(const Bytes& data, const GzipMaking& m, std::vector<size_t>* flushedAt = nullptr) {
    z_stream z;
    memset(&z, 0, sizeof z);
    deflateInit2(&z, m.level, Z_DEFLATED, 16 + 15, 8, m.strategy);
    Bytes out(deflateBound(&z, (uLong)data.size()) + 1024 + data.size() / 8);
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    size_t at = 0;
    do {
        size_t piece = m.flushEvery ? std::min(m.flushEvery, data.size() - at) : data.size() - at;
        z.next_in = (Bytef*)data.data() + at;
        z.avail_in = (uInt)piece;
        at += piece;
        bool last = at >= data.size();
        deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
        if (!last && flushedAt) flushedAt->push_back(z.total_out);
    } while (at < data.size());
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A listing through libarchive to its end, through the runs or not.
struct Listed {
    Emitted emitted;
    ListingStatus status;
    std::vector<LibraryRecord> records;
    std::vector<uint64_t> headerAt;
    bool tarInGzip;
    bool throughRuns;
};

Listed ListTar(const Bytes& file, bool runs) {
    HeldFile f(file);
    int format, filter;
    LibraryShape shape = LibraryIdentify(f.source, &format, &filter);
    LibraryListing l;
    Listed out;
    LibraryListingOpen(&l, f.source, shape, SingleEntryName("data.tar.gz"), LISTING_CAPACITY, Collect, &out.emitted);
    l.runsAllowed = runs;
    for (int steps = 0; !l.status.finished && steps < 100000; steps++) LibraryListingStep(&l, 1, TestEnvironment());
    out.status = l.status;
    out.records = l.records;
    out.headerAt = l.headerAt;
    out.tarInGzip = l.tarInGzip;
    out.throughRuns = l.listedThroughRuns;
    LibraryListingClose(&l);
    return out;
}

void ExpectSameListing(const Listed& own, const Listed& runs) {
    ASSERT_TRUE(own.status.finished);
    ASSERT_TRUE(runs.status.finished);
    EXPECT_EQ(own.status.listed, runs.status.listed);
    EXPECT_EQ(own.status.damaged, runs.status.damaged);
    EXPECT_EQ(own.status.unreadable, runs.status.unreadable);
    EXPECT_EQ(own.status.encrypted, runs.status.encrypted);
    EXPECT_EQ(own.status.leftOut, runs.status.leftOut);
    EXPECT_EQ(own.tarInGzip, runs.tarInGzip);
    EXPECT_EQ(own.headerAt, runs.headerAt);
    ASSERT_EQ(own.records.size(), runs.records.size());
    for (size_t i = 0; i < own.records.size(); i++) {
        EXPECT_EQ(own.records[i].dataHeader, runs.records[i].dataHeader) << i;
        EXPECT_EQ(own.records[i].size, runs.records[i].size) << i;
    }
    ASSERT_EQ(own.emitted.chunks.size(), runs.emitted.chunks.size());
    for (size_t i = 0; i < own.emitted.chunks.size(); i++) {
        EXPECT_EQ(own.emitted.chunks[i].bytes, runs.emitted.chunks[i].bytes) << i;
        EXPECT_EQ(own.emitted.chunks[i].first, runs.emitted.chunks[i].first) << i;
        EXPECT_EQ(own.emitted.chunks[i].last, runs.emitted.chunks[i].last) << i;
    }
}

// A tar of entries of every size around the 64 KiB blocks, of text and noise,
// with a long name, a directory and links.
Bytes SomeTar(uint32_t seed, int files) {
    std::mt19937 rng(seed);
    std::vector<TarItem> items;
    for (int i = 0; i < files; i++) {
        TarItem it;
        it.name = "dir" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".txt";
        size_t size = rng() % 5 == 0 ? rng() % 200000 : rng() % 3000;
        it.data = Mixed(seed * 1000 + (uint32_t)i, size);
        items.push_back(it);
        if (i == 3) {
            TarItem longName;
            longName.name = "././@LongLink";
            longName.type = 'L';
            longName.data = std::string(180, 'n') + std::string(1, '\0');
            items.push_back(longName);
            items.push_back(it);
        }
        if (i == 5) {
            TarItem dir;
            dir.name = "emptydir/";
            dir.type = '5';
            items.push_back(dir);
            TarItem hard;
            hard.name = "hard" + std::to_string(i);
            hard.type = '1';
            hard.link = it.name;
            items.push_back(hard);
            TarItem sym;
            sym.name = "sym" + std::to_string(i);
            sym.type = '2';
            sym.link = "file" + std::to_string(i) + ".txt";
            items.push_back(sym);
        }
    }
    return BuildTar(items);
}

}  // namespace

// Streams of every kind of block zlib makes (stored, fixed, dynamic, after
// full flushes, blocks of more than the runs' room that zlib decompresses),
// read in pieces of any size: the data comes out whole and the member ends.
TEST(GzipRuns, GiveTheWholeDataOfEveryKindOfStream) {
    Bytes zeros(9u << 20, 0);
    struct {
        const char* what;
        Bytes data;
        GzipMaking making;
        bool zlibToo;  // blocks larger than the runs' room
    } cases[] = {
        {"empty", {}, {}, false},
        {"one byte", {'x'}, {}, false},
        {"mixed, level 6", ToBytes(Mixed(1, 3000000)), {}, false},
        {"mixed, level 1", ToBytes(Mixed(2, 900000)), {1}, false},
        {"mixed, level 9", ToBytes(Mixed(3, 900000)), {9}, false},
        {"stored only", ToBytes(Mixed(4, 700000)), {0}, false},
        {"fixed codes", ToBytes(Mixed(5, 700000)), {6, Z_FIXED}, false},
        {"Huffman only", ToBytes(Mixed(6, 700000)), {6, Z_HUFFMAN_ONLY}, false},
        {"runs of bytes", ToBytes(Mixed(7, 700000)), {6, Z_RLE}, false},
        {"a flush every 64 KiB", ToBytes(Mixed(8, 1000000)), {6, Z_DEFAULT_STRATEGY, 65536}, false},
        {"a flush every 100 bytes", ToBytes(Mixed(9, 200000)), {6, Z_DEFAULT_STRATEGY, 100}, false},
        {"zeros", zeros, {9}, true},
    };
    std::mt19937 rng(11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeldFile f(MakeGzip(c.data, c.making));
        GzipRuns g;
        ASSERT_TRUE(GzipRunsOpen(&g, f.source));
        Bytes out;
        std::vector<uint8_t> piece(200000);
        for (;;) {
            uint32_t want = 1 + (uint32_t)(rng() % piece.size());
            uint32_t got = GzipRunsRead(&g, out.size(), piece.data(), want);
            out.insert(out.end(), piece.begin(), piece.begin() + got);
            if (got < want) break;
        }
        EXPECT_TRUE(g.ended);
        EXPECT_FALSE(g.gaveUp);
        EXPECT_EQ(c.zlibToo, g.zlibBlocks > 0);
        EXPECT_TRUE(out == c.data);
        EXPECT_EQ(f.bytes.size(), GzipRunsFileRead(&g));
        GzipRunsEnd(&g);
    }
}

// A tar in one gzip stream lists through the runs as through libarchive's own
// reader: whole, cut anywhere, damaged anywhere (a flipped byte, a block
// header spoilt where a 64 KiB block of data ends), with a header field, a
// second member or other bytes after it. Where the runs give up, the pass begins
// anew and lists nothing twice.
TEST(GzipRuns, ATarListsAsThroughLibarchivesOwnReader) {
    Bytes tar = SomeTar(1, 40);
    std::vector<size_t> flushes;
    Bytes flushed = MakeGzip(tar, {6, Z_DEFAULT_STRATEGY, 65536}, &flushes);
    Bytes plain = MakeGzip(tar, {});
    {
        Listed own = ListTar(plain, false), runs = ListTar(plain, true);
        ExpectSameListing(own, runs);
        EXPECT_FALSE(runs.status.damaged);
        EXPECT_TRUE(runs.throughRuns);
        EXPECT_FALSE(own.throughRuns);
        EXPECT_GT(runs.status.listed, 40u);
    }
    std::vector<std::pair<std::string, Bytes>> files;
    for (size_t cut = 1; cut < plain.size(); cut += cut < 64 || plain.size() - cut < 64 ? 1 : 7919)
        files.push_back({"cut at " + std::to_string(cut), Bytes(plain.begin(), plain.begin() + cut)});
    std::mt19937 rng(5);
    for (int i = 0; i < 40; i++) {
        Bytes b = plain;
        size_t at = 20 + rng() % (b.size() - 20);
        b[at] ^= (uint8_t)(1 + rng() % 255);
        files.push_back({"byte " + std::to_string(at) + " changed", b});
    }
    // After a full flush the next block's header begins at a byte: spoilt,
    // the stream turns out bad right where a 64 KiB block of data ends.
    for (size_t at : flushes) {
        Bytes b = flushed;
        b[at] = 0x07;  // a last block of the reserved type
        files.push_back({"block type spoilt at " + std::to_string(at), b});
        b = flushed;
        b[at] = 0xFC;  // a dynamic block with too many codes
        b[at + 1] = 0xFF;
        files.push_back({"block codes spoilt at " + std::to_string(at), b});
    }
    Bytes twice = plain;
    twice.insert(twice.end(), plain.begin(), plain.end());
    files.push_back({"a second member", twice});
    Bytes after = plain;
    after.insert(after.end(), {'x', 'y', 'z'});
    files.push_back({"bytes after the member", after});
    Bytes padded = plain;
    padded.resize(padded.size() + 4096, 0);
    files.push_back({"zeros after the member", padded});
    Bytes named = MakeGzip(tar, {});
    named[3] = 16;  // a comment, "", after the fixed header
    named.insert(named.begin() + 10, 0);
    files.push_back({"a comment in the header", named});
    files.push_back({"trailer cut", Bytes(plain.begin(), plain.end() - 3)});
    for (const auto& f : files) {
        SCOPED_TRACE(f.first);
        ExpectSameListing(ListTar(f.second, false), ListTar(f.second, true));
    }
    // What follows a member that is not another one ends the data, as
    // libarchive reads it: the runs take such a file to its end.
    EXPECT_TRUE(ListTar(padded, true).throughRuns);
    EXPECT_TRUE(ListTar(after, true).throughRuns);
    EXPECT_FALSE(ListTar(twice, true).throughRuns);
}

// Once a tar has been listed through the runs to its end, the passes of its
// extractions from the start read through them too: each entry, read on in
// the archive's order, stopped at its second report, or reached again by a
// pass from the start, gives the bytes, reports, result, reason and time that
// a pass of libarchive's own reader gives.
TEST(GzipRuns, ExtractionsThroughTheRunsAreThoseOfLibarchivesOwnReader) {
    TarRun run(MakeGzip(SomeTar(2, 30), {}), true);
    ASSERT_TRUE(run.listing.listedThroughRuns);
    const int32_t listed = (int32_t)run.listing.status.listed;
    LibraryExtractor own, runs;
    LibraryExtractorInit(&own);
    LibraryExtractorInit(&runs);
    runs.throughRuns = true;
    auto extract = [&](LibraryExtractor* x, int32_t e, int stopAfter) {
        Collected out;
        out.stopAfterReports = stopAfter;
        LibraryRecord r;
        EXPECT_TRUE(LibraryListedRecord(&run.listing, e, &r));
        out.reason = std::to_string(LibraryExtract(x, run.source, run.shape, r, SinkOf(&out),
                                                   ExtractProgress{&out, CollectProgress})) + " " + out.reason;
        return out;
    };
    std::vector<std::pair<int32_t, int>> plan;
    for (int32_t e = 0; e < listed; e++) plan.push_back({e, e % 5 == 4 ? 2 : -1});
    for (int32_t e : {listed - 1, 3, 2, listed / 2, 0}) plan.push_back({e, -1});
    for (const auto& p : plan) {
        SCOPED_TRACE(p.first);
        Collected a = extract(&own, p.first, p.second), b = extract(&runs, p.first, p.second);
        EXPECT_EQ(a.reason, b.reason);
        EXPECT_TRUE(a.data == b.data);
        EXPECT_EQ(a.percents, b.percents);
        EXPECT_EQ(a.timed, b.timed);
        EXPECT_EQ(a.time.seconds, b.time.seconds);
        EXPECT_EQ(a.time.nanoseconds, b.time.nanoseconds);
    }
    EXPECT_NE(nullptr, runs.runs);
    EXPECT_EQ(own.passes, runs.passes);
    LibraryExtractorClose(&own);
    LibraryExtractorClose(&runs);
}
