// A file that is only compressed lists as its one entry whatever its data
// begins with (libarchive takes a leading zero block for the end of a tar
// archive); a compressed empty tar archive lists as an archive that holds no
// files and says so; a stream cut before any of it decompresses is damaged.
#include <gtest/gtest.h>
#include <lzma.h>

#include "tests/native/archive_fixture.h"
#include "tests/native/library_run.h"

using namespace fixture;

namespace {

Bytes Xz(const std::string& data) {
    Bytes out(lzma_stream_buffer_bound(data.size()));
    size_t written = 0;
    if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, (const uint8_t*)data.data(), data.size(), out.data(),
                                &written, out.size()) != LZMA_OK)
        written = 0;
    out.resize(written);
    return out;
}

Bytes GzipText(const std::string& data) { return Gzip(Bytes(data.begin(), data.end())); }

TarItem OneFile(const std::string& name, const std::string& data) {
    TarItem it;
    it.name = name;
    it.data = data;
    return it;
}

}  // namespace

TEST(CompressedFile, ListsAsOneEntryWhateverItsDataBeginsWith) {
    const std::string zerosFirst = std::string(512, '\0') + "data after the zeros";
    const std::string twoMegabytesOfZeros(2u << 20, '\0');
    const std::string emptyTar(10240, '\0');
    struct Case {
        const char* what;
        Bytes bytes;
        LibraryShape shape;
        int listed;
        std::string data;  // of the one entry
        const char* message;
    } cases[] = {
        {"gzip of data after 512 zeros", GzipText(zerosFirst), LIBRARY_SINGLE, 1, zerosFirst, ""},
        {"xz of data after 512 zeros", Xz(zerosFirst), LIBRARY_SINGLE, 1, zerosFirst, ""},
        {"gzip of zeros longer than any tar record", GzipText(twoMegabytesOfZeros), LIBRARY_SINGLE, 1,
         twoMegabytesOfZeros, ""},
        {"gzip of an empty file", GzipText(""), LIBRARY_ARCHIVE, 0, "", "The archive holds no files."},
        {"gzip of an empty tar archive", GzipText(emptyTar), LIBRARY_ARCHIVE, 0, "", "The archive holds no files."},
        {"xz of an empty tar archive", Xz(emptyTar), LIBRARY_ARCHIVE, 0, "", "The archive holds no files."},
        {"gzip of a tar of one file", Gzip(BuildTar({OneFile("a.txt", "alpha")})), LIBRARY_ARCHIVE, 1, "alpha", ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryRun run(c.bytes);
        EXPECT_EQ(c.shape, run.shape);
        EXPECT_TRUE(run.Status().finished);
        EXPECT_FALSE(run.Status().damaged);
        EXPECT_EQ(c.message, ListingMessage(run.Status()));
        ASSERT_EQ((uint32_t)c.listed, run.Status().listed);
        if (c.listed == 0) continue;
        EXPECT_EQ(run.shape == LIBRARY_SINGLE ? "data" : "a.txt", run.Entry(0).name);
        EXPECT_EQ((int64_t)c.data.size(), run.Entry(0).size);
        Collected out;
        EXPECT_EQ(EXTRACT_OK, run.Extract(0, &out));
        EXPECT_TRUE(out.data == c.data);
    }
}

// Cut inside its header, a compressed file is a damaged one, not an unknown
// file; cut after its first blocks, it lists what could be read.
TEST(CompressedFile, CutShortIsDamaged) {
    std::string text;
    for (int i = 0; i < 4000; i++) text += "line " + std::to_string(i) + "\n";
    for (const Bytes& whole : {GzipText(text), Xz(text)}) {
        Bytes head(whole.begin(), whole.begin() + 8);
        LibraryRun cut(head);
        EXPECT_EQ(LIBRARY_SINGLE, cut.shape);
        EXPECT_TRUE(cut.Status().finished);
        EXPECT_TRUE(cut.Status().damaged);
        EXPECT_NE(std::string::npos, ListingMessage(cut.Status()).find("damaged"));
    }
    Bytes plain(text.begin(), text.begin() + 8);
    LibraryRun unknown(plain);
    EXPECT_EQ(LIBRARY_NONE, unknown.shape);
}

// A ZIP read as a stream (inside a compressed one): an entry whose size comes
// behind its data, and whose data holds what looks like its end and another
// entry's header. Reading the data finds the real end; passing over it stops
// at the first look-alike and meets the hidden header as an entry. Extraction
// meets the entries as the listing did, so each saves its own data.
TEST(CompressedFile, ExtractionMeetsTheEntriesTheListingMet) {
    auto put16 = [](std::string* s, uint32_t v) { s->push_back((char)v); s->push_back((char)(v >> 8)); };
    auto put32 = [&](std::string* s, uint32_t v) { put16(s, v & 0xFFFF); put16(s, v >> 16); };
    auto local = [&](const std::string& name, const std::string& data, bool descriptor) {
        std::string h;
        put32(&h, 0x04034b50);
        put16(&h, 20);
        put16(&h, descriptor ? 8 : 0);
        put16(&h, 0);
        put16(&h, 0x6000);
        put16(&h, 0x5264);
        uint32_t crc = (uint32_t)Crc(data);
        put32(&h, descriptor ? 0 : crc);
        put32(&h, descriptor ? 0 : (uint32_t)data.size());
        put32(&h, descriptor ? 0 : (uint32_t)data.size());
        put16(&h, (uint32_t)name.size());
        put16(&h, 0);
        return h + name;
    };
    std::string hidden = local("hidden.txt", "hidden", false) + "hidden";
    std::string fakeEnd;
    put32(&fakeEnd, 0x08074b50);
    put32(&fakeEnd, 0);
    put32(&fakeEnd, 4);
    put32(&fakeEnd, 4);
    std::string first = "head" + fakeEnd + hidden + "tail";
    std::string realEnd;
    put32(&realEnd, 0x08074b50);
    put32(&realEnd, (uint32_t)Crc(first));
    put32(&realEnd, (uint32_t)first.size());
    put32(&realEnd, (uint32_t)first.size());
    std::string zip = local("first.bin", first, true) + first + realEnd + local("second.txt", "second", false) +
                      "second";
    LibraryRun run(GzipText(zip));
    ASSERT_EQ(LIBRARY_ARCHIVE, run.shape);
    ASSERT_EQ(2u, run.Status().listed);
    EXPECT_EQ("first.bin", run.Entry(0).name);
    EXPECT_EQ("second.txt", run.Entry(1).name);
    // The second first: the extraction passes over the first entry's data.
    Collected second, firstOut;
    EXPECT_EQ(EXTRACT_OK, run.Extract(1, &second));
    EXPECT_EQ("second", second.data);
    EXPECT_EQ(EXTRACT_OK, run.Extract(0, &firstOut));
    EXPECT_TRUE(firstOut.data == first);
}
