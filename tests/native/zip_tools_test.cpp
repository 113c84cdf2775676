// The ZIP filter against the everyday tools: archives made by zip and by
// Python's zipfile, listed entry by entry beside what zipinfo reports, and
// every entry's extracted bytes beside what unzip writes.
#include <gtest/gtest.h>

#include <memory>

#include "tests/native/archive_tools.h"
#include "tests/native/zip_run.h"

namespace {

class ZipTools : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!tools::Have("zip unzip zipinfo python3")) return;
        scratch_ = new tools::ScratchDir();
        const std::string& d = scratch_->path;
        if (!tools::MakeSampleTree(d)) return;
        ready_ = true;
        bool ok;
        tools::Run("cd '" + d + "/src'\n"
                   "zip -q -r -y ../info.zip .\n"
                   "zip -q -r -P secret ../encrypted.zip plain.txt 'sub dir'\n"
                   "zip -q -r - . > ../streamed.zip\n",
                   &ok);
        ready_ = ok;
        // UTF-8 names, comments, a forced ZIP64 entry, a directory, and data
        // descriptors from writing into a pipe.
        tools::Run("cd '" + d + "'\n"
                   "python3 - <<'EOF' | cat > python.zip\n"
                   "import sys, zipfile\n"
                   "z = zipfile.ZipFile(sys.stdout.buffer, 'w', zipfile.ZIP_DEFLATED)\n"
                   "def add(name, data, when, comment=b''):\n"
                   "    i = zipfile.ZipInfo(name, when); i.compress_type = zipfile.ZIP_DEFLATED; i.comment = comment\n"
                   "    z.writestr(i, data)\n"
                   "add('na\\u00efve caf\\u00e9.txt', 'utf-8 name', (2020, 5, 6, 7, 8, 10), b'a comment')\n"
                   "add('dir/\\u65e5\\u672c\\u8a9e.txt', 'x' * 5000, (2021, 12, 31, 23, 59, 58))\n"
                   "add('folder/', '', (2022, 1, 1, 0, 0, 0))\n"
                   "with z.open(zipfile.ZipInfo('big64.bin', (2019, 2, 3, 4, 5, 6)), 'w', force_zip64=True) as f:\n"
                   "    f.write(bytes(range(256)) * 400)\n"
                   "z.close()\n"
                   "EOF\n",
                   &ok);
        ready_ = ready_ && ok;
    }
    static void TearDownTestSuite() {
        delete scratch_;
        scratch_ = nullptr;
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "zip, unzip, zipinfo or python3 missing";
    }

    // Compares every entry with zipinfo's line for it and, unless the entry is
    // not extractable, with the file unzip wrote.
    static void Compare(const std::string& archive, const std::string& password = "") {
        SCOPED_TRACE(archive);
        std::string dir = scratch_->path;
        std::string path = dir + "/" + archive;
        bool ok;
        std::string listing = tools::Run("zipinfo -T -l '" + path + "'", &ok);
        ASSERT_TRUE(ok);
        std::string out = dir + "/out-" + archive;
        tools::Run("rm -rf '" + out + "'; unzip -q -o " + (password.empty() ? "" : "-P " + password + " ") + "'" +
                       path + "' -d '" + out + "'",
                   &ok);
        ASSERT_TRUE(ok);

        ZipRun run(tools::ReadBytes(path), LISTING_CAPACITY, tools::Utf8Environment());
        ASSERT_TRUE(run.opened);
        EXPECT_FALSE(run.listing.status.damaged);
        std::vector<std::string> lines = tools::Lines(listing);
        // Two header lines and a summary line.
        ASSERT_GE(lines.size(), 3u);
        size_t count = lines.size() - 3;
        ASSERT_EQ(count, run.listing.status.listed);
        for (size_t i = 0; i < count; i++) {
            std::vector<std::string> f = tools::Fields(lines[i + 2], 8);
            ASSERT_EQ(9u, f.size()) << lines[i + 2];
            const std::string& perms = f[0];
            const std::string& name = f[8];
            SCOPED_TRACE(name);
            fixture::ReadEntry e = run.Entry((int16_t)i);
            bool isDir = name.back() == '/';
            std::string full = name.substr(0, isDir ? name.size() - 1 : name.size());
            EXPECT_EQ(full, e.path.empty() ? e.name : e.path + "/" + e.name);
            EXPECT_EQ(std::stoll(f[3]), e.size);
            EXPECT_EQ(isDir, e.code == 5);
            bool encrypted = f[4][0] == 'T' || f[4][0] == 'B';
            bool link = perms[0] == 'l';
            if (!isDir) {
                EXPECT_EQ(f[6] == "stor" ? 0 : 1, e.code);
                EXPECT_TRUE(f[6] == "stor" || f[6].compare(0, 3, "def") == 0);
            }
            EXPECT_EQ(encrypted ? "TFFT" : isDir || link ? "TFT" : "", e.flags);
            // zipinfo shows the exact time of a Unix time field, or the DOS
            // time; the list shows the DOS time, two seconds at a time.
            const std::string& t = f[7];
            int64_t theirs = tools::Seconds(std::stoi(t.substr(0, 4)), std::stoi(t.substr(4, 2)),
                                            std::stoi(t.substr(6, 2)), std::stoi(t.substr(9, 2)),
                                            std::stoi(t.substr(11, 2)), std::stoi(t.substr(13, 2)));
            int64_t ours = tools::DosSeconds(e.date, e.time);
            EXPECT_GE(theirs - ours, 0);
            EXPECT_LE(theirs - ours, 1);

            fixture::Collected extracted;
            uint16_t result = run.Extract((int32_t)i, &extracted);
            if (isDir || link || encrypted) {
                EXPECT_EQ(EXTRACT_FAILED, result);
                continue;
            }
            EXPECT_EQ(EXTRACT_OK, result);
            EXPECT_EQ(tools::ReadFile(out + "/" + name), extracted.data);
        }
    }

    static tools::ScratchDir* scratch_;
    static bool ready_;
};

tools::ScratchDir* ZipTools::scratch_ = nullptr;
bool ZipTools::ready_ = false;

}  // namespace

TEST_F(ZipTools, ArchiveMadeByZip) { Compare("info.zip"); }
TEST_F(ZipTools, EncryptedEntries) { Compare("encrypted.zip", "secret"); }
TEST_F(ZipTools, StreamedWithDataDescriptors) { Compare("streamed.zip"); }
TEST_F(ZipTools, PythonUtf8NamesZip64AndDescriptors) { Compare("python.zip"); }

// More entries than a list holds: a ZIP64 end record counts them, the first
// 32,767 are listed as zipinfo lists them, the rest are counted.
TEST_F(ZipTools, MoreEntriesThanTheListHolds) {
    std::string path = scratch_->path + "/many.zip";
    bool ok;
    tools::Run("python3 - '" + path + "' <<'EOF'\n"
               "import sys, zipfile\n"
               "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
               "    for i in range(70000):\n"
               "        z.writestr(zipfile.ZipInfo('d%d/e%05d' % (i % 10, i), (2020, 1, 1, 0, 0, 0)), '')\n"
               "EOF\n",
               &ok);
    ASSERT_TRUE(ok);
    std::vector<std::string> names = tools::Lines(tools::Run("zipinfo -1 '" + path + "'", &ok));
    ASSERT_TRUE(ok);
    ASSERT_EQ(70000u, names.size());
    ZipRun run(tools::ReadBytes(path), LISTING_CAPACITY, tools::Utf8Environment());
    ASSERT_TRUE(run.opened);
    EXPECT_TRUE(run.listing.directory.zip64);
    EXPECT_FALSE(run.listing.status.damaged);
    EXPECT_EQ((uint32_t)LISTING_CAPACITY, run.listing.status.listed);
    EXPECT_EQ(70000u - LISTING_CAPACITY, run.listing.status.leftOut);
    for (int i = 0; i < LISTING_CAPACITY; i += 97) {
        fixture::ReadEntry e = run.Entry((int16_t)i);
        EXPECT_EQ(names[(size_t)i], e.path + "/" + e.name);
    }
    EXPECT_EQ(names[LISTING_CAPACITY - 1], run.Entry(LISTING_CAPACITY - 1).path + "/" + run.Entry(LISTING_CAPACITY - 1).name);
}
