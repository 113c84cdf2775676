// The tar filter against the everyday tools: archives made by tar (GNU, pax and
// ustar formats, gzip-compressed through tar and through gzip) and by Python's
// tarfile, listed entry by entry beside what tar -tv reports, and every file's
// extracted bytes beside what tar -x writes.
#include <gtest/gtest.h>

#include "tests/native/archive_tools.h"
#include "tests/native/tar_run.h"

namespace {

class TarTools : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!tools::Have("tar gzip python3")) return;
        scratch_ = new tools::ScratchDir();
        const std::string& d = scratch_->path;
        if (!tools::MakeSampleTree(d)) return;
        bool ok;
        tools::Run("cd '" + d + "'\n"
                   "tar --format=gnu -cf gnu.tar -C src .\n"
                   "tar --format=pax -cf pax.tar -C src .\n"
                   "tar --format=ustar -cf ustar.tar -C src --exclude='xxxxxxxxxx*' .\n"
                   "tar -czf gnu.tgz -C src .\n"
                   "tar -cf - -C src . | gzip -9 > piped.tar.gz\n"
                   "python3 - <<'EOF'\n"
                   "import io, tarfile\n"
                   "def add(t, name, data, mtime, kind=tarfile.REGTYPE, link=''):\n"
                   "    i = tarfile.TarInfo(name); i.size = len(data); i.mtime = mtime; i.type = kind; i.linkname = link\n"
                   "    t.addfile(i, io.BytesIO(data))\n"
                   "with tarfile.open('python-gnu.tar', 'w', format=tarfile.GNU_FORMAT) as t:\n"
                   "    add(t, 'deep/' + 'n' * 180 + '.txt', b'long name', 1600000000)\n"
                   "    add(t, 'sym', b'', 1600000001, tarfile.SYMTYPE, 'targets/' + 't' * 140)\n"
                   "    add(t, 'big', bytes(range(256)) * 3000, 1600000002)\n"
                   "with tarfile.open('python-pax.tar.gz', 'w:gz', format=tarfile.PAX_FORMAT) as t:\n"
                   "    add(t, 'gr\\u00fc\\u00dfe/\\u65e5\\u672c.txt', b'pax path', 1600000003.75)\n"
                   "    add(t, 'l' * 120 + '/file', b'long pax path', 1600000005)\n"
                   "    add(t, 'dir', b'', 1600000006, tarfile.DIRTYPE)\n"
                   "EOF\n",
                   &ok);
        ready_ = ok;
    }
    static void TearDownTestSuite() {
        delete scratch_;
        scratch_ = nullptr;
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "tar, gzip or python3 missing";
    }

    static void Compare(const std::string& archive, bool gzip) {
        SCOPED_TRACE(archive);
        std::string dir = scratch_->path;
        std::string path = dir + "/" + archive;
        bool ok;
        std::string listing = tools::Run("tar -tv --full-time --quoting-style=literal -f '" + path + "'", &ok);
        ASSERT_TRUE(ok);
        std::string out = dir + "/out-" + archive;
        tools::Run("rm -rf '" + out + "'; mkdir '" + out + "'; tar -xf '" + path + "' -C '" + out + "'", &ok);
        ASSERT_TRUE(ok);

        TarRun run(tools::ReadBytes(path), gzip, LISTING_CAPACITY, tools::Utf8Environment());
        EXPECT_FALSE(run.listing.status.damaged);
        std::vector<std::string> lines = tools::Lines(listing);
        ASSERT_EQ(lines.size(), run.listing.status.listed);
        for (size_t i = 0; i < lines.size(); i++) {
            std::vector<std::string> f = tools::Fields(lines[i], 5);
            ASSERT_EQ(6u, f.size()) << lines[i];
            char type = f[0][0];
            // tar pads the names of entries whose times have no fraction.
            std::string name = f[5].substr(f[5].find_first_not_of(' ')), text;
            size_t arrow = type == 'l' ? name.find(" -> ") : type == 'h' ? name.find(" link to ") : std::string::npos;
            if (arrow != std::string::npos) {
                text = type == 'l' ? "-> " + name.substr(arrow + 4) : "link to " + name.substr(arrow + 9);
                name = name.substr(0, arrow);
            }
            SCOPED_TRACE(name);
            fixture::ReadEntry e = run.Entry((int16_t)i);
            std::string full = name;
            while (full.size() > 1 && full.back() == '/') full.pop_back();
            EXPECT_EQ(full, e.path.empty() ? e.name : e.path + "/" + e.name);
            EXPECT_EQ(text, e.text);
            EXPECT_EQ(type == 'd', e.code == 5);
            EXPECT_EQ(type == '-' ? "" : "TFT", e.flags);
            if (type == '-') {
                EXPECT_EQ(std::stoll(f[2]), e.size);
                EXPECT_EQ(gzip ? 1 : 0, e.code);
            }
            const std::string& day = f[3];
            const std::string& clock = f[4];
            int64_t theirs = tools::Seconds(std::stoi(day.substr(0, 4)), std::stoi(day.substr(5, 2)),
                                            std::stoi(day.substr(8, 2)), std::stoi(clock.substr(0, 2)),
                                            std::stoi(clock.substr(3, 2)), std::stoi(clock.substr(6, 2)));
            int64_t ours = tools::DosSeconds(e.date, e.time);
            EXPECT_GE(theirs - ours, 0);
            EXPECT_LE(theirs - ours, 1);

            fixture::Collected extracted;
            uint16_t result = run.Extract((int32_t)i, &extracted);
            if (type != '-') {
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

tools::ScratchDir* TarTools::scratch_ = nullptr;
bool TarTools::ready_ = false;

}  // namespace

TEST_F(TarTools, GnuFormat) { Compare("gnu.tar", false); }
TEST_F(TarTools, PaxFormat) { Compare("pax.tar", false); }
TEST_F(TarTools, UstarFormat) { Compare("ustar.tar", false); }
TEST_F(TarTools, CompressedByTar) { Compare("gnu.tgz", true); }
TEST_F(TarTools, CompressedByGzip) { Compare("piped.tar.gz", true); }
TEST_F(TarTools, PythonGnuLongNamesAndLinks) { Compare("python-gnu.tar", false); }
TEST_F(TarTools, PythonPaxInsideGzip) { Compare("python-pax.tar.gz", true); }
