// The listing over libarchive on archives the real tools make: it grows while
// the archive is read, saving in archive order costs one pass, a huge sparse
// entry streams in bounded blocks, encrypted entries are flagged, links
// resolve by the archive's names only, and every format lists what bsdtar
// lists.
#include <gtest/gtest.h>

#include <map>

#include "tests/native/archive_tools.h"
#include "tests/native/library_run.h"

namespace {

class LibraryTools : public tools::ToolSuite<LibraryTools> {
public:
    static const char* Programs() { return "tar xz 7z bsdtar cpio genisoimage gcab python3 truncate"; }
    static bool MakeArchives(const std::string& d) {
        bool ok;
        tools::Run("cd '" + d + "'\n"
                   "mkdir many; for i in $(seq 0 99); do mkdir many/d$i; done\n"
                   "python3 -c \"\nfor i in range(50000): open('many/d%d/f%05d' % (i % 100, i), 'w').write(str(i))\n\"\n"
                   "tar -cJf many.tar.xz many\n"
                   "mkdir huge; truncate -s 4G huge/holes.img\n"
                   "printf start | dd of=huge/holes.img conv=notrunc 2>/dev/null\n"
                   "printf end | dd of=huge/holes.img bs=1 seek=4294967000 conv=notrunc 2>/dev/null\n"
                   "tar -S --format=pax -cf huge.tar huge\n"
                   "mkdir secret; printf 'hidden data' > secret/a.txt; printf more > secret/b.txt\n"
                   "7z a -bd -pSECRET secret.7z secret >/dev/null\n"
                   "7z a -bd -pSECRET -mhe=on hidden.7z secret >/dev/null\n"
                   "mkdir links links/sub; printf target > links/t.txt; printf deep > links/sub/d.txt\n"
                   "ln -s t.txt links/direct; ln -s sub/../t.txt links/dotted; ln -s ../links/t.txt links/around\n"
                   "ln -s direct links/chain; ln -s sub links/dirlink; ln -s dirlink/d.txt links/through\n"
                   "ln -s loop2 links/loop1; ln -s loop1 links/loop2; ln -s ../../etc/passwd links/outside\n"
                   "ln -s /etc/passwd links/absolute; ln -s nothing links/dangling; ln -s sub links/todir\n"
                   "tar -cf links.tar links\n"
                   // Hard links met before what they name: a file further on, and one
                   // outside the archive.
                   "python3 - <<'EOF'\n"
                   "import io, tarfile\n"
                   "with tarfile.open('hard.tar', 'w', format=tarfile.GNU_FORMAT) as t:\n"
                   "    for name, target in (('early.txt', 'data.txt'), ('passwd', '/etc/passwd'), ('again.txt', 'early.txt')):\n"
                   "        i = tarfile.TarInfo(name); i.type = tarfile.LNKTYPE; i.linkname = target; t.addfile(i)\n"
                   "    for name, data in (('data.txt', b'the data'), ('other.txt', b'other')):\n"
                   "        i = tarfile.TarInfo(name); i.size = len(data); t.addfile(i, io.BytesIO(data))\n"
                   "EOF\n"
                   "mkdir tree; printf one > tree/one.txt; seq 1 3000 > tree/two.txt\n"
                   "7z a -bd tree.7z tree >/dev/null; find tree | cpio -o -H newc > tree.cpio 2>/dev/null\n"
                   "mkdir isoroot; cp -r tree isoroot/; genisoimage -quiet -R -J -o tree.iso isoroot; gcab -c tree.cab tree/one.txt tree/two.txt\n"
                   "bsdtar --format xar -cf tree.xar tree\n"
                   "tar -cJf tree.tar.xz tree; tar --zstd -cf tree.tar.zst tree; tar -cjf tree.tar.bz2 tree\n",
                   &ok);
        return ok;
    }
};

// Counts what is written, keeps the bytes that are not zeros by offset, and
// the largest single write.
struct CountingSink {
    uint64_t bytes = 0;
    uint64_t skipped = 0;  // of bytes, passed over as holes
    uint32_t largestWrite = 0;
    std::map<uint64_t, char> nonZero;
};

bool Count(void* context, const void* data, uint32_t length) {
    CountingSink* s = (CountingSink*)context;
    const char* p = (const char*)data;
    for (uint32_t i = 0; i < length; i++)
        if (p[i]) s->nonZero[s->bytes + i] = p[i];
    s->bytes += length;
    if (length > s->largestWrite) s->largestWrite = length;
    return true;
}

bool Skip(void* context, uint64_t length) {
    CountingSink* s = (CountingSink*)context;
    s->bytes += length;
    s->skipped += length;
    return true;
}

}  // namespace

// The first chunks of a 50,000-entry .tar.xz are out long before the listing
// ends, and saving its entries in archive order decompresses it once.
TEST_F(LibraryTools, CompressedTarListsAsItIsReadAndSavesInOnePass) {
    fixture::Bytes bytes = tools::ReadBytes(Dir() + "/many.tar.xz");
    MemorySpan span = {bytes.data(), bytes.size()};
    ByteSource source = MemorySource(&span);
    fixture::Emitted emitted;
    LibraryListing listing;
    LibraryListingOpen(&listing, source, LIBRARY_ARCHIVE, "", LISTING_CAPACITY, fixture::Collect, &emitted);
    ListingEnvironment env = tools::Utf8Environment();
    LibraryListingStep(&listing, 1, env);
    EXPECT_EQ(1u, emitted.chunks.size());
    EXPECT_FALSE(listing.status.finished);
    EXPECT_LT(listing.status.bytesDone, listing.status.bytesTotal);
    int steps = 1;
    while (!listing.status.finished && steps < 100000) {
        LibraryListingStep(&listing, 1, env);
        steps++;
    }
    EXPECT_EQ((uint32_t)LISTING_CAPACITY, listing.status.listed);
    EXPECT_EQ(50000u - LISTING_CAPACITY, listing.status.leftOut);
    EXPECT_GT(steps, 100);

    LibraryExtractor x;
    LibraryExtractorInit(&x);
    for (int32_t e = 0; e < (int32_t)listing.status.listed; e += 3) {
        LibraryRecord r;
        ASSERT_TRUE(LibraryListedRecord(&listing, e, &r));
        CountingSink sink;
        ASSERT_EQ(EXTRACT_OK, LibraryExtract(&x, source, LIBRARY_ARCHIVE, r, ExtractSink{&sink, Count, nullptr, nullptr, nullptr},
                                             ExtractProgress{nullptr, nullptr}));
        ASSERT_EQ(r.size, sink.bytes);
    }
    EXPECT_EQ(1u, x.passes);
    // An entry behind the reader costs a new pass.
    LibraryRecord first;
    ASSERT_TRUE(LibraryListedRecord(&listing, 0, &first));
    CountingSink again;
    EXPECT_EQ(EXTRACT_OK, LibraryExtract(&x, source, LIBRARY_ARCHIVE, first, ExtractSink{&again, Count, nullptr, nullptr, nullptr},
                                         ExtractProgress{nullptr, nullptr}));
    EXPECT_EQ(2u, x.passes);
    LibraryExtractorClose(&x);
    LibraryListingClose(&listing);
}

// A 4 GiB sparse entry lists at its full size. Its holes are passed over
// unwritten where the sink can leave them out, and written as zeros in blocks
// of at most 64 KiB where it cannot; its data lands where it belongs either way.
TEST_F(LibraryTools, HugeSparseEntryStreams) {
    LibraryRun run(tools::ReadBytes(Dir() + "/huge.tar"), LISTING_CAPACITY, tools::Utf8Environment());
    ASSERT_EQ(1u, run.listing.status.listed);
    EXPECT_EQ(0xFFFFFFFELL, run.Entry(0).size);  // 4 GiB shows as the largest size
    LibraryRecord r;
    ASSERT_TRUE(LibraryListedRecord(&run.listing, 0, &r));
    EXPECT_EQ(4ull << 30, r.size);
    for (bool skips : {true, false}) {
        SCOPED_TRACE(skips ? "holes passed over" : "holes written");
        CountingSink sink;
        ExtractSink to = {&sink, Count, skips ? Skip : nullptr, nullptr, nullptr};
        EXPECT_EQ(EXTRACT_OK, LibraryExtract(&run.extractor, run.source, run.shape, r, to,
                                             ExtractProgress{nullptr, nullptr}));
        EXPECT_EQ(4ull << 30, sink.bytes);
        if (skips) EXPECT_LE(sink.bytes - sink.skipped, 65536u);  // the data blocks only
        if (!skips) EXPECT_EQ(0u, sink.skipped);
        EXPECT_LE(sink.largestWrite, 65536u);
        std::string data;
        for (const auto& kv : sink.nonZero) data += kv.second;
        EXPECT_EQ("startend", data);
        EXPECT_EQ('s', sink.nonZero[0]);
        EXPECT_EQ('e', sink.nonZero[4294967000ull]);
    }
}

// Entries of an encrypted 7z archive are flagged as encrypted, not guessed at;
// an archive whose directory is encrypted lists nothing and says why.
TEST_F(LibraryTools, EncryptedEntriesAreFlagged) {
    LibraryRun hidden(tools::ReadBytes(Dir() + "/hidden.7z"), LISTING_CAPACITY, tools::Utf8Environment());
    EXPECT_EQ(0u, hidden.listing.status.listed);
    EXPECT_TRUE(hidden.listing.status.damaged);
    EXPECT_EQ("The archive's directory is encrypted: 0 entries could be read.", ListingMessage(hidden.listing.status));

    LibraryRun run(tools::ReadBytes(Dir() + "/secret.7z"), LISTING_CAPACITY, tools::Utf8Environment());
    ASSERT_EQ(2u, run.listing.status.listed);
    for (int16_t e = 0; e < 2; e++) {
        fixture::ReadEntry entry = run.Entry(e);
        ASSERT_EQ(4u, entry.flags.size()) << entry.name;
        EXPECT_EQ('T', entry.flags[0]);
        EXPECT_EQ('T', entry.flags[3]);
    }
}

// Symbolic links resolve by the archive's own names, relative to the link's
// directory and through other links; loops, targets outside the archive or
// absolute, dangling links and links to directories stay flagged.
TEST_F(LibraryTools, LinksResolveInsideTheArchiveOnly) {
    LibraryRun run(tools::ReadBytes(Dir() + "/links.tar"), LISTING_CAPACITY, tools::Utf8Environment());
    std::map<std::string, int32_t> byName = tools::EntriesByName(run, run.listing.status.listed);
    struct {
        const char* name;
        const char* data;  // null: flagged
    } table[] = {
        {"links/direct", "target"},  {"links/dotted", "target"},  {"links/around", "target"},
        {"links/chain", "target"},   {"links/through", "deep"},   {"links/loop1", nullptr},
        {"links/loop2", nullptr},    {"links/outside", nullptr},  {"links/absolute", nullptr},
        {"links/dangling", nullptr}, {"links/todir", nullptr},    {"links/dirlink", nullptr},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(byName.count(row.name));
        int32_t e = byName[row.name];
        fixture::Collected out;
        if (row.data) {
            EXPECT_EQ("", run.Entry((int16_t)e).flags);
            EXPECT_EQ(EXTRACT_OK, run.Extract(e, &out));
            EXPECT_EQ(row.data, out.data);
        } else {
            EXPECT_EQ("TFT", run.Entry((int16_t)e).flags);
            EXPECT_EQ(EXTRACT_FAILED, run.Extract(e, &out));
        }
    }
    // What stays flagged comes after every entry that can be saved.
    bool flaggedSeen = false;
    for (uint32_t i = 0; i < run.listing.status.listed; i++) {
        bool flagged = !run.Entry((int16_t)i).flags.empty();
        EXPECT_FALSE(flaggedSeen && !flagged) << i;
        flaggedSeen = flaggedSeen || flagged;
    }
}

// A hard link met before the file it names waits for the end of the archive
// and is then saved with that file's data; one that names nothing of the
// archive comes after every entry that can be saved.
TEST_F(LibraryTools, HardLinksToEntriesFurtherOnAreSavedWithTheirData) {
    LibraryRun run(tools::ReadBytes(Dir() + "/hard.tar"), LISTING_CAPACITY, tools::Utf8Environment());
    ASSERT_EQ(5u, run.listing.status.listed);
    const char* order[] = {"data.txt", "other.txt", "early.txt", "again.txt", "passwd"};
    const char* data[] = {"the data", "other", "the data", "the data", nullptr};
    for (int16_t e = 0; e < 5; e++) {
        SCOPED_TRACE(order[e]);
        EXPECT_EQ(order[e], run.Entry(e).name);
        fixture::Collected out;
        if (data[e]) {
            EXPECT_EQ("", run.Entry(e).flags);
            EXPECT_EQ(EXTRACT_OK, run.Extract(e, &out));
            EXPECT_EQ(data[e], out.data);
        } else {
            EXPECT_EQ('T', run.Entry(e).flags[0]);
            EXPECT_EQ(EXTRACT_FAILED, run.Extract(e, &out));
        }
    }
}

// Each format lists the files bsdtar lists, with their sizes, and extracts the
// bytes bsdtar extracts.
TEST_F(LibraryTools, EveryFormatListsAndExtractsAsBsdtar) {
    for (const char* archive : {"tree.7z", "tree.cpio", "tree.iso", "tree.cab", "tree.tar.xz", "tree.tar.zst",
                                "tree.tar.bz2", "tree.xar"}) {
        SCOPED_TRACE(archive);
        std::string path = Dir() + "/" + archive, out = Dir() + "/by-" + archive;
        bool ok;
        tools::Run("rm -rf '" + out + "'; mkdir '" + out + "'; bsdtar -xf '" + path + "' -C '" + out + "'", &ok);
        ASSERT_TRUE(ok);
        LibraryRun run(tools::ReadBytes(path), LISTING_CAPACITY, tools::Utf8Environment());
        EXPECT_FALSE(run.listing.status.damaged);
        std::map<std::string, int32_t> byName = tools::EntriesByName(run, run.listing.status.listed);
        ASSERT_EQ(2u, byName.size());
        for (const char* name : {"tree/one.txt", "tree/two.txt"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(byName.count(name));
            std::string expected = tools::ReadFile(out + "/" + name);
            EXPECT_EQ((int64_t)expected.size(), run.Entry((int16_t)byName[name]).size);
            tools::ExpectExtraction(run, byName[name], true, out + "/" + name);
        }
    }
}

// A XAR whose table of contents does not decompress, or is shorter than its
// header says, is not read: the reading ends (it used to go on forever on the
// second) and lets go of everything it took (the leak check of the run would
// report its XML parser otherwise).
TEST_F(LibraryTools, XarWithADamagedTableOfContentsIsNotRead) {
    const std::vector<uint8_t> whole = tools::ReadBytes(Dir() + "/tree.xar");
    ASSERT_GT(whole.size(), 80u);
    std::vector<uint8_t> garbled = whole, overstated = whole;
    for (size_t i = 40; i < 60; i++) garbled[i] ^= 0x5A;
    overstated[8] = 0x05;  // the compressed length, big-endian at 8
    for (const std::vector<uint8_t>& xar : {garbled, overstated}) {
        LibraryRun run(xar, LISTING_CAPACITY, tools::Utf8Environment());
        EXPECT_TRUE(run.Status().finished);
        EXPECT_EQ(0u, run.Status().listed);
    }
}
