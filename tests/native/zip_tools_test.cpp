// The ZIP filter against the everyday tools: archives made by zip and by
// Python's zipfile, listed entry by entry beside what zipinfo reports, and
// every entry's extracted bytes beside what unzip writes. Directory entries are
// not listed (the paths of the entries inside them imply them), so the
// comparison is of files and links only; a link to a file of the archive is
// listed and extracted as that file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "tests/native/archive_tools.h"
#include "tests/native/zip_run.h"

namespace {

class ZipTools : public tools::ToolSuite<ZipTools> {
public:
    static const char* Programs() { return "zip unzip zipinfo python3"; }
    static bool MakeArchives(const std::string& d) {
        bool ok, pythonOk;
        tools::Run("cd '" + d + "/src'\n"
                   "zip -q -r -y ../info.zip .\n"
                   "zip -q -r -P secret ../encrypted.zip plain.txt 'sub dir'\n"
                   "zip -q -r - . > ../streamed.zip\n",
                   &ok);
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
                   &pythonOk);
        // Symbolic links met before their target, through another link, to
        // nothing and out of the archive; Python's deflated ones.
        bool linksOk;
        tools::Run("cd '" + d + "'\n"
                   "mkdir links; cd links; printf 'target data\\n' > target.txt\n"
                   "ln -s target.txt alink.txt; ln -s alink.txt chain.txt; ln -s missing.txt dangling.txt\n"
                   "ln -s ../outside.txt out.txt\n"
                   "zip -q -y ../links.zip alink.txt chain.txt dangling.txt out.txt target.txt\n"
                   "cd ..; python3 - <<'EOF'\n"
                   "import zipfile\n"
                   "with zipfile.ZipFile('deflated-links.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                   "    for name, data, mode in (('up.txt', 'dir/sub/t.txt', 0o120777), ('dir/sub/t.txt', 'linked ' * 50, 0o100644),\n"
                   "                             ('dir/back', '../../up.txt', 0o120777)):\n"
                   "        i = zipfile.ZipInfo(name, (2020, 1, 2, 3, 4, 6)); i.create_system = 3\n"
                   "        i.external_attr = mode << 16; i.compress_type = zipfile.ZIP_DEFLATED\n"
                   "        z.writestr(i, data)\n"
                   "EOF\n",
                   &linksOk);
        return ok && pythonOk && linksOk;
    }

protected:
    // Compares every file and link with zipinfo's line for it and, unless the
    // entry is not extractable, with the file unzip wrote.
    static void Compare(const std::string& archive, const std::string& password = "") {
        SCOPED_TRACE(archive);
        std::string path = Dir() + "/" + archive;
        bool ok;
        std::vector<std::string> lines = tools::Lines(tools::Run("zipinfo -T -l '" + path + "'", &ok));
        ASSERT_TRUE(ok);
        std::string out = Dir() + "/out-" + archive;
        tools::Run("rm -rf '" + out + "'; unzip -q -o " + (password.empty() ? "" : "-P " + password + " ") + "'" +
                       path + "' -d '" + out + "'",
                   &ok);
        ASSERT_TRUE(ok);

        ZipRun run(tools::ReadBytes(path), LISTING_CAPACITY, tools::Utf8Environment());
        ASSERT_TRUE(run.opened);
        EXPECT_FALSE(run.listing.status.damaged);
        // Two header lines and a summary line.
        ASSERT_GE(lines.size(), 3u);
        std::map<std::string, int32_t> byName = tools::EntriesByName(run, run.listing.status.listed);
        uint32_t files = 0;
        for (size_t i = 2; i + 1 < lines.size(); i++) {
            std::vector<std::string> f = tools::Fields(lines[i], 8);
            ASSERT_EQ(9u, f.size()) << lines[i];
            const std::string& name = f[8];
            if (name.back() == '/') continue;
            SCOPED_TRACE(name);
            ASSERT_TRUE(byName.count(name));
            int32_t entry = byName[name];
            fixture::ReadEntry e = run.Entry((int16_t)entry);
            bool encrypted = f[4][0] == 'T' || f[4][0] == 'B';
            bool link = f[0][0] == 'l';
            // A symbolic link that unzip made to a file of the archive stands
            // for that file, with its size and data.
            std::string toolFile = out + "/" + name;
            struct stat target;
            bool resolved = link && stat(toolFile.c_str(), &target) == 0 && S_ISREG(target.st_mode);
            EXPECT_EQ(resolved ? (long long)target.st_size : std::stoll(f[3]), e.size);
            if (!resolved) EXPECT_EQ(f[6] == "stor" ? 0 : 1, e.code);
            EXPECT_TRUE(f[6] == "stor" || f[6].compare(0, 3, "def") == 0);
            EXPECT_EQ(encrypted ? "TFFT" : link && !resolved ? "TFT" : "", e.flags);
            // zipinfo shows the exact time of a Unix time field, or the DOS time.
            tools::ExpectSameTime(f[7], e);
            tools::ExpectExtraction(run, entry, (!link || resolved) && !encrypted, toolFile);
            files++;
        }
        EXPECT_EQ(files, run.listing.status.listed);
        // What stays flagged comes after every entry that can be saved.
        bool linkSeen = false;
        for (uint32_t i = 0; i < run.listing.status.listed; i++) {
            bool staysLink = run.Entry((int16_t)i).flags == "TFT";
            EXPECT_FALSE(linkSeen && !staysLink) << i;
            linkSeen = linkSeen || staysLink;
        }
    }
};

}  // namespace

TEST_F(ZipTools, ArchiveMadeByZip) { Compare("info.zip"); }
TEST_F(ZipTools, EncryptedEntries) { Compare("encrypted.zip", "secret"); }
TEST_F(ZipTools, StreamedWithDataDescriptors) { Compare("streamed.zip"); }
TEST_F(ZipTools, PythonUtf8NamesZip64AndDescriptors) { Compare("python.zip"); }
TEST_F(ZipTools, SymbolicLinksStandForTheirFiles) {
    Compare("links.zip");
    Compare("deflated-links.zip");
}

// More entries than a list holds: a ZIP64 end record counts them, the first
// 32,767 are listed as zipinfo lists them, the rest are counted.
TEST_F(ZipTools, MoreEntriesThanTheListHolds) {
    std::string path = Dir() + "/many.zip";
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

// Directories that unzip reads although they are damaged: data in front of
// the archive (a self-extractor's stub), junk behind it, and an end record
// whose directory offset or size is wrong. Each lists and extracts exactly as
// the intact archive does.
TEST_F(ZipTools, DamagedDirectoriesReadAsTheIntactArchive) {
    fixture::Bytes zip = tools::ReadBytes(Dir() + "/info.zip");
    size_t end = zip.size() - 22;  // zip writes no archive comment here
    ASSERT_EQ(0x06054b50u, zip[end] | zip[end + 1] << 8 | zip[end + 2] << 16 | (uint32_t)zip[end + 3] << 24);
    // Adds delta to the end record's 32-bit field at offset at.
    auto patched = [&](size_t at, int32_t delta) {
        fixture::Bytes b = zip;
        uint32_t v = b[end + at] | b[end + at + 1] << 8 | b[end + at + 2] << 16 | (uint32_t)b[end + at + 3] << 24;
        v += (uint32_t)delta;
        for (int i = 0; i < 4; i++) b[end + at + i] = (uint8_t)(v >> (8 * i));
        return b;
    };
    fixture::Bytes stub(3000, 0x5A), junk(500, 0xA5);
    fixture::Bytes withStub = stub, withJunk = zip;
    withStub.insert(withStub.end(), zip.begin(), zip.end());
    withJunk.insert(withJunk.end(), junk.begin(), junk.end());
    const uint32_t SIZE_AT = 12, OFFSET_AT = 16;
    std::map<std::string, fixture::Bytes> damaged = {
        {"stub", withStub},
        {"junk", withJunk},
        {"offset-7", patched(OFFSET_AT, -7)},
        {"offset+100", patched(OFFSET_AT, 100)},
        {"size+13", patched(SIZE_AT, 13)},
    };
    ZipRun intact(tools::ReadBytes(Dir() + "/info.zip"), LISTING_CAPACITY, tools::Utf8Environment());
    ASSERT_TRUE(intact.opened);
    ASSERT_GT(intact.listing.status.listed, 5u);
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.first);
        ZipRun run(d.second, LISTING_CAPACITY, tools::Utf8Environment());
        ASSERT_TRUE(run.opened);
        ASSERT_EQ(intact.listing.status.listed, run.listing.status.listed);
        for (uint32_t i = 0; i < run.listing.status.listed; i++) {
            fixture::ReadEntry a = intact.Entry((int16_t)i), b = run.Entry((int16_t)i);
            EXPECT_EQ(a.path + "/" + a.name, b.path + "/" + b.name);
            EXPECT_EQ(a.size, b.size);
            fixture::Collected x, y;
            EXPECT_EQ(intact.Extract((int32_t)i, &x), run.Extract((int32_t)i, &y)) << a.name;
            EXPECT_EQ(x.data, y.data) << a.name;
        }
    }
}
