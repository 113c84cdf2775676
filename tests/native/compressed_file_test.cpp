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

