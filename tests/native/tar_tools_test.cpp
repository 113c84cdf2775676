// The tar filter against the everyday tools: archives made by tar (GNU, pax and
// ustar formats, gzip-compressed through tar and through gzip) and by Python's
// tarfile, listed entry by entry beside what tar -tv reports, and every file's
// extracted bytes beside what tar -x writes, links followed. Directory entries
// are not listed (the paths of the entries inside them imply them), so the
// comparison is of files and links only; symbolic links met before their
// target are listed at the end, so entries are compared by name.
#include <gtest/gtest.h>

#include "tests/native/archive_tools.h"
#include "tests/native/library_run.h"

namespace {

class TarTools : public tools::ToolSuite<TarTools> {
public:
    static const char* Programs() { return "tar gzip python3"; }
    static bool MakeArchives(const std::string& d) {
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
        return ok;
    }

protected:
    static void Compare(const std::string& archive, bool gzip) {
        SCOPED_TRACE(archive);
        std::string path = Dir() + "/" + archive;
        bool ok;
        std::vector<std::string> lines =
            tools::Lines(tools::Run("tar -tv --full-time --quoting-style=literal -f '" + path + "'", &ok));
        ASSERT_TRUE(ok);
        std::string out = Dir() + "/out-" + archive;
        tools::Run("rm -rf '" + out + "'; mkdir '" + out + "'; tar -xf '" + path + "' -C '" + out + "'", &ok);
        ASSERT_TRUE(ok);

        TarRun run(tools::ReadBytes(path), gzip, LISTING_CAPACITY, tools::Utf8Environment());
        EXPECT_FALSE(run.listing.status.damaged);
        std::map<std::string, int32_t> byName = tools::EntriesByName(run, run.listing.status.listed);
        uint32_t compared = 0;
        for (const std::string& line : lines) {
            std::vector<std::string> f = tools::Fields(line, 5);
            ASSERT_EQ(6u, f.size()) << line;
            char type = f[0][0];
            if (type == 'd') continue;
            // tar pads the names of entries whose times have no fraction.
            std::string name = f[5].substr(f[5].find_first_not_of(' ')), text;
            size_t arrow = type == 'l' ? name.find(" -> ") : type == 'h' ? name.find(" link to ") : std::string::npos;
            if (arrow != std::string::npos) {
                text = type == 'l' ? "-> " + name.substr(arrow + 4) : "link to " + name.substr(arrow + 9);
                name = name.substr(0, arrow);
            }
            SCOPED_TRACE(name);
            ASSERT_TRUE(byName.count(name));
            int32_t entry = byName[name];
            fixture::ReadEntry e = run.Entry((int16_t)entry);
            EXPECT_EQ(text, e.text);
            // A link to a regular entry of the archive stands for it.
            bool file = type == '-' || ((type == 'h' || type == 'l') && tools::RegularInside(out, name));
            EXPECT_EQ(file ? "" : "TFT", e.flags);
            if (file) {
                EXPECT_EQ((int64_t)tools::ReadFile(out + "/" + name).size(), e.size);
                EXPECT_EQ(gzip ? 1 : 0, e.code);
            }
            tools::ExpectSameTime(f[3] + " " + f[4], e);
            tools::ExpectExtraction(run, entry, file, out + "/" + name);
            compared++;
        }
        EXPECT_EQ(compared, run.listing.status.listed);
    }
};

}  // namespace

TEST_F(TarTools, GnuFormat) { Compare("gnu.tar", false); }
TEST_F(TarTools, PaxFormat) { Compare("pax.tar", false); }
TEST_F(TarTools, UstarFormat) { Compare("ustar.tar", false); }
TEST_F(TarTools, CompressedByTar) { Compare("gnu.tgz", true); }
TEST_F(TarTools, CompressedByGzip) { Compare("piped.tar.gz", true); }
TEST_F(TarTools, PythonGnuLongNamesAndLinks) { Compare("python-gnu.tar", false); }
TEST_F(TarTools, PythonPaxInsideGzip) { Compare("python-pax.tar.gz", true); }
