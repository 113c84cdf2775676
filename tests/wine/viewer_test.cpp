// The viewer program as a person or a script uses it: it is started as its own
// process on the demo archive, and what it writes (the list on stdout, saved
// files, extracted files, page and window pictures) is checked against the
// generated entries.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/formats/demo_entries.h"
#include "host/formats/library_listing.h"
#include "host/viewer/resource_ids.h"
#include "tests/wine/extract_bed.h"

namespace {

std::string BinDir() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    char* slash = strrchr(path, '\\');
    if (slash) slash[1] = 0;
    return path;
}

struct ViewerRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string out, err;
    size_t peakBytes = 0;  // the viewer's peak working set, as last seen while it ran
};

// The peak working set of a running process; 0 when the system does not say.
size_t PeakWorkingSet(HANDLE process) {
    typedef BOOL(WINAPI * MemoryInfoFn)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
    static MemoryInfoFn info = (MemoryInfoFn)GetProcAddress(GetModuleHandleA("kernel32.dll"), "K32GetProcessMemoryInfo");
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    return info && info(process, &counters, sizeof counters) ? counters.PeakWorkingSetSize : 0;
}

HANDLE Inheritable(const std::string& path) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Runs viewer.exe with the arguments; its stdout and stderr go to files.
// whileRunning, if given, is called with the viewer's process id as it runs.
ViewerRun RunViewer(const std::string& args, const ScratchDir& scratch,
                    const std::function<void(DWORD processId)>& whileRunning = nullptr) {
    ViewerRun run;
    std::string outPath = scratch.path() + "stdout.txt", errPath = scratch.path() + "stderr.txt";
    HANDLE out = Inheritable(outPath), err = Inheritable(errPath);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi = {};
    std::string exe = BinDir() + "viewer.exe";
    std::string line = "\"" + exe + "\" " + args;
    std::vector<char> cmd(line.begin(), line.end());
    cmd.push_back(0);
    BOOL started = CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        ADD_FAILURE() << "viewer.exe could not be started";
        return run;
    }
    // A guard against a viewer that waits for a person, not a limit on its speed.
    DWORD waited = 0, step = 20;
    while (WaitForSingleObject(pi.hProcess, step) == WAIT_TIMEOUT && (waited += step) < 600000) {
        run.peakBytes = std::max(run.peakBytes, PeakWorkingSet(pi.hProcess));
        if (whileRunning) whileRunning(pi.dwProcessId);
    }
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, INFINITE);
        ADD_FAILURE() << "viewer.exe " << args << " did not end";
    }
    GetExitCodeProcess(pi.hProcess, &run.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    run.out = ReadFileText(outPath);
    run.err = ReadFileText(errPath);
    return run;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The time of a file's last change, in the system's 100 ns steps; 0 when
// there is no such file.
uint64_t LastWriteTime(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    FILETIME written = {};
    GetFileTime(h, nullptr, nullptr, &written);
    CloseHandle(h);
    return ((uint64_t)written.dwHighDateTime << 32) | written.dwLowDateTime;
}

// What of the tool's dates a save is compared with.
enum SameDates {
    DATES_NONE,         // the tool gives files of today (a decompressor)
    DATES_FILES,        // the files' (directories without an entry are made today)
    DATES_DIRECTORIES,  // the files' and the directories' (each has an entry)
};

// Saves every entry of an archive in the scratch directory through the viewer
// and compares the files, byte for byte and date for date, with those a tool
// extracted into the reference directory (at least minFiles of them).
void ExpectSavedAsTheToolDoes(const ScratchDir& scratch, const std::string& archive, const std::string& referenceDir,
                              size_t minFiles, SameDates sameDates = DATES_FILES) {
    SCOPED_TRACE(archive);
    std::string target = scratch.path() + "saved-" + archive + "\\";
    ViewerRun run = RunViewer(Quoted(scratch.path() + archive) + " --save-all " + Quoted(target), scratch);
    EXPECT_EQ(0u, run.exitCode) << run.err;
    std::string reference = scratch.path() + referenceDir;
    std::vector<std::string> files = ListFiles(reference);
    ASSERT_GE(files.size(), minFiles);
    ASSERT_EQ(files, ListFiles(target));
    for (const std::string& f : files) {
        bool directory = f.back() == '\\';
        if (!directory) EXPECT_TRUE(ReadFileText(reference + f) == ReadFileText(target + f)) << f;
        if (sameDates == DATES_DIRECTORIES || (sameDates == DATES_FILES && !directory)) {
            EXPECT_EQ(LastWriteTime(reference + f), LastWriteTime(target + f)) << f;
        }
    }
}

std::vector<std::string> Split(const std::string& text, const std::string& by) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(by, start);
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + by.size();
    }
    return parts;
}

// The viewer's ANSI code page is UTF-8: its texts are UTF-8.
const CharEncoder kViewerCodePage = {nullptr, EncodeUtf8Char, '?'};

// An entry as the viewer shows it.
DemoEntry Entry(uint32_t index) {
    DemoEntry e;
    DemoEntryAt(index, &e, &kViewerCodePage);
    return e;
}

std::wstring FromUtf8(const std::string& text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring w((size_t)(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), &w[0], n);
    return w;
}

// Two of the viewer's names compared as it compares them: lstrcmpA in a UTF-8
// process compares their characters.
int CompareAsViewer(const char* a, const char* b) { return lstrcmpW(FromUtf8(a).c_str(), FromUtf8(b).c_str()); }

// The bytes of a file the viewer named, its path in UTF-8: through the Unicode
// calls, since this program's code page may lack characters of the name.
std::string ReadViewerFile(const std::string& utf8Path) {
    HANDLE h = CreateFileW(FromUtf8(utf8Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    std::string data;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) data.append(buffer, got);
    CloseHandle(h);
    return data;
}

void WriteViewerFile(const std::string& utf8Path, const std::string& data) {
    HANDLE h = CreateFileW(FromUtf8(utf8Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (h == INVALID_HANDLE_VALUE) return;
    WriteFile(h, data.data(), (DWORD)data.size(), &written, nullptr);
    CloseHandle(h);
}

std::string Content(uint32_t index) {
    DemoEntry e = Entry(index);
    std::string data(DemoContentSize(e), '\0');
    if (!data.empty()) DemoContent(index, 0, (uint8_t*)&data[0], (uint32_t)data.size());
    return data;
}

std::string WindowsDir(const char* path) {
    std::string dir = path;
    for (char& c : dir)
        if (c == '/') c = '\\';
    return dir;
}

struct Bitmap {
    int width = 0, height = 0, bits = 0;
    bool ok = false;
    bool uniform = true;  // every pixel the same colour
    bool hasDark = false;
};

Bitmap ReadBitmap(const std::string& path) {
    Bitmap b;
    std::string bytes = ReadFileText(path);
    if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || bytes.compare(0, 2, "BM") != 0)
        return b;
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    memcpy(&file, bytes.data(), sizeof file);
    memcpy(&info, bytes.data() + sizeof file, sizeof info);
    b.width = info.biWidth;
    b.height = info.biHeight;
    b.bits = info.biBitCount;
    size_t stride = ((size_t)b.width * 3 + 3) & ~(size_t)3;
    if (b.bits != 24 || b.width <= 0 || b.height <= 0 || file.bfOffBits + stride * b.height > bytes.size()) return b;
    b.ok = true;
    const uint8_t* px = (const uint8_t*)bytes.data() + file.bfOffBits;
    for (int y = 0; y < b.height; y++)
        for (int x = 0; x < b.width; x++) {
            const uint8_t* p = px + y * stride + x * 3;
            if (memcmp(p, px, 3) != 0) b.uniform = false;
            if (p[0] < 64 && p[1] < 64 && p[2] < 64) b.hasDark = true;
        }
    return b;
}

// The name field of each line of the clipboard text.
std::vector<std::string> ListedNames(const std::string& text) {
    std::vector<std::string> names;
    for (const std::string& line : Split(text, "\r\n")) names.push_back(line.substr(0, line.find('\t')));
    return names;
}

}  // namespace

// The sort order handed to the engine at open, and every entry that the filter
// produces meanwhile reaching the list.
TEST(Viewer, ListsTheWholeArchiveInTheChosenOrder) {
    const uint32_t total = 150;
    std::map<std::string, uint32_t> index;
    for (uint32_t i = 0; i < total; i++) index[Entry(i).name] = i;

    struct {
        const char* option;
        bool (*inOrder)(const DemoEntry& a, const DemoEntry& b);
    } orders[] = {
        {"", nullptr},  // internal order: entry numbers ascending
        {"--sort name", [](const DemoEntry& a, const DemoEntry& b) { return CompareAsViewer(a.name, b.name) <= 0; }},
        {"--sort size",
         [](const DemoEntry& a, const DemoEntry& b) { return (int32_t)a.size <= (int32_t)b.size; }},
        {"--sort date",
         [](const DemoEntry& a, const DemoEntry& b) {
             return a.date < b.date || (a.date == b.date && a.time <= b.time);
         }},
    };
    for (const auto& order : orders) {
        ScratchDir scratch;
        ViewerRun run = RunViewer("--demo-entries 150 --list " + std::string(order.option), scratch);
        SCOPED_TRACE(order.option);
        EXPECT_EQ(0u, run.exitCode) << run.err;
        std::vector<std::string> names = ListedNames(run.out);
        ASSERT_EQ(total, names.size());
        std::vector<uint32_t> listed;
        for (const std::string& n : names) {
            auto it = index.find(n);
            ASSERT_NE(index.end(), it) << n;
            listed.push_back(it->second);
        }
        for (size_t k = 1; k < listed.size(); k++) {
            if (!order.inOrder) EXPECT_EQ(k, listed[k]);
            else
                EXPECT_TRUE(order.inOrder(Entry(listed[k - 1]), Entry(listed[k]))) << names[k - 1] << " / " << names[k];
        }
    }
}

// Save All through the engine's save command: the viewer answers the save dialog
// with the directory and the overwrite questions with No.
TEST(Viewer, SaveAllWritesEveryEntryAndKeepsWhatExists) {
    const uint32_t total = 30;
    ScratchDir scratch;
    std::string target = scratch.path() + "saved";
    ViewerRun first = RunViewer("--demo-entries 30 --save-all " + Quoted(target), scratch);
    EXPECT_EQ(0u, first.exitCode) << first.err;
    std::string kept;
    for (uint32_t i = 0; i < total; i++) {
        DemoEntry e = Entry(i);
        // The scratch directory's path is ASCII, the same in UTF-8.
        std::string file = target + "\\" + (e.path[0] ? WindowsDir(e.path) + "\\" : "") + e.name;
        EXPECT_TRUE(Content(i) == ReadViewerFile(file)) << file;
        if (i == 2) kept = file;
    }
    WriteViewerFile(kept, "changed by hand");

    ViewerRun second = RunViewer("--demo-entries 30 --save-all " + Quoted(target), scratch);
    EXPECT_EQ(0u, second.exitCode) << second.err;
    EXPECT_EQ("changed by hand", ReadViewerFile(kept));
    EXPECT_NE(std::string::npos, second.err.find("30 existing file(s) kept")) << second.err;
}

// Real archives made by the everyday tools: the viewer's Save All writes the
// same files as unzip and tar -x, byte for byte, with the dates the tools give
// the files and the directories (two files of times of their own among files
// that share one, in winter and in summer; in a ZIP also with DOS times only,
// which are local times).
// An entry longer than what one production step of the filter reads makes the
// listing pause inside the entry, several times over; compressed as tightly as
// zeros are, a step reads on without taking in a new block of the file.
std::string LongEntryScript() {
    return "mkdir long\n"
           "head -c " + std::to_string(2 * LIBRARY_STEP_BUDGET + (1u << 20)) + " /dev/zero > long/big.bin\n"
           "printf 'after the long one' > long/after.txt\n"
           "tar czf long.tgz long/big.bin long/after.txt\n";
}

TEST(Viewer, SaveAllOfRealArchivesMatchesTheTools) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              LongEntryScript() +
                              "mkdir -p 'tree/sub dir/nested' tree/docs\n"
                              "printf 'top level\\n' > tree/top.txt\n"
                              "seq 1 30000 > tree/docs/numbers.txt\n"
                              "head -c 50000 /dev/urandom > 'tree/sub dir/random.bin'\n"
                              "printf deep > 'tree/sub dir/nested/deep file.txt'\n"
                              "touch -d '2003-01-02 03:04:06' tree/top.txt\n"
                              "touch -d '2011-07-08 09:10:12' 'tree/sub dir/random.bin'\n"
                              "zip -q -r made.zip tree\n"
                              "zip -q -r -X made-dos.zip tree\n"
                              "tar czf made.tgz tree\n"
                              "mkdir by-unzip by-unzip-dos by-tar by-tar-long\n"
                              "unzip -q made.zip -d by-unzip\n"
                              "unzip -q made-dos.zip -d by-unzip-dos\n"
                              "tar xzf made.tgz -C by-tar\n"
                              "tar xzf long.tgz -C by-tar-long\n"
                              // What the tools list of the files: path, a tab, size.
                              "zipinfo -l made.zip | grep '^-' | awk '{s=$4; for(i=1;i<=9;i++)$i=\"\"; "
                              "sub(/^ +/,\"\"); print $0 \"\\t\" s}' | sort > made.zip.listed\n"
                              "zipinfo -l made-dos.zip | grep '^-' | awk '{s=$4; for(i=1;i<=9;i++)$i=\"\"; "
                              "sub(/^ +/,\"\"); print $0 \"\\t\" s}' | sort > made-dos.zip.listed\n"
                              "tar tvzf made.tgz | grep '^-' | awk '{s=$3; for(i=1;i<=5;i++)$i=\"\"; "
                              "sub(/^ +/,\"\"); print $0 \"\\t\" s}' | sort > made.tgz.listed\n"
                              "tar tvzf long.tgz | grep '^-' | awk '{s=$3; for(i=1;i<=5;i++)$i=\"\"; "
                              "sub(/^ +/,\"\"); print $0 \"\\t\" s}' | sort > long.tgz.listed\n"))
        << ReadFileText(scratch.path() + "script.log");
    struct Case {
        const char* archive;
        const char* reference;
        SameDates dates;
    } cases[] = {{"made.zip", "by-unzip\\", DATES_DIRECTORIES},
                 {"made-dos.zip", "by-unzip-dos\\", DATES_DIRECTORIES},
                 {"made.tgz", "by-tar\\", DATES_DIRECTORIES},
                 {"long.tgz", "by-tar-long\\", DATES_FILES}};
    for (const Case& c : cases) {
        // The viewer's list, as path and size, against the tool's.
        ViewerRun list = RunViewer(Quoted(scratch.path() + c.archive) + " --sort name --list", scratch);
        EXPECT_EQ(0u, list.exitCode) << c.archive << ": " << list.err;
        std::vector<std::string> listed;
        for (const std::string& line : Split(list.out, "\r\n")) {
            std::vector<std::string> f = Split(line, "\t");
            if (f.size() < 6) continue;
            std::string path = f[5] + "/" + f[0];
            std::replace(path.begin(), path.end(), '\\', '/');
            std::string size = f[3].substr(0, f[3].find(' '));
            listed.push_back(path + "\t" + size);
        }
        std::sort(listed.begin(), listed.end());
        std::string expected;
        for (const std::string& l : listed) expected += l + "\n";
        EXPECT_EQ(ReadFileText(scratch.path() + c.archive + ".listed"), expected) << c.archive;

        ExpectSavedAsTheToolDoes(scratch, c.archive, c.reference, 3, c.dates);
    }
}

// An archive cut short lists what it holds, and the scripted run's status and
// the message say that the list is not the whole archive.
TEST(Viewer, AnArchiveCutShortListsWhatItHoldsAndSaysSo) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(), LongEntryScript() + "head -c $(($(stat -c %s long.tgz) / 2)) long.tgz > cut.tgz\n"))
        << ReadFileText(scratch.path() + "script.log");
    ViewerRun whole = RunViewer(Quoted(scratch.path() + "long.tgz") + " --list", scratch);
    EXPECT_EQ(0u, whole.exitCode) << whole.err;
    EXPECT_EQ((std::vector<std::string>{"big.bin", "after.txt"}), ListedNames(whole.out));

    ViewerRun cut = RunViewer(Quoted(scratch.path() + "cut.tgz") + " --list", scratch);
    EXPECT_NE(0u, cut.exitCode);
    EXPECT_NE(std::string::npos, cut.err.find("damaged")) << cut.err;
    EXPECT_EQ((std::vector<std::string>{"big.bin"}), ListedNames(cut.out));
}

// Names in many scripts, in archives made by Info-ZIP zip (UTF-8 names of a Unix
// host, unflagged), Python's zipfile (the UTF-8 flag; and one archive of a DOS
// host in code page 437 only) and tarfile (pax and GNU headers): the viewer's
// list holds exactly the names the tools give, and Save All writes exactly the
// files they extract, under the same names. No two names collide.
TEST(Viewer, NamesInEveryScriptAreListedAndSavedAsTheToolsDo) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "mkdir -p 'tree/中文目录/子目录' tree/Ελληνικά\n"
                              "printf 1 > 'tree/中文目录/文件.txt'\n"
                              "printf 2 > 'tree/中文目录/子目录/文件.txt'\n"
                              "printf 3 > 'tree/中文目录/文档.txt'\n"
                              "printf 4 > 'tree/日本語のファイル名.txt'\n"
                              "printf 5 > 'tree/Привет мир.txt'\n"
                              "printf 6 > 'tree/Ελληνικά/αρχείο.txt'\n"
                              "printf 7 > 'tree/café crème.txt'\n"
                              "printf 8 > 'tree/😀 smile.txt'\n"
                              "printf 9 > 'tree/한국어.txt'\n"
                              "zip -q -r infozip.zip tree\n"
                              "mkdir by-infozip.zip && unzip -q infozip.zip -d by-infozip.zip\n"
                              "zipinfo -1 infozip.zip | grep -v '/$' | sort > infozip.zip.listed\n"
                              "python3 - <<'EOF'\n"
                              "import os, tarfile, zipfile\n"
                              "files = sorted(os.path.join(d, f) for d, _, fs in os.walk('tree') for f in fs)\n"
                              "with zipfile.ZipFile('python.zip', 'w') as z:\n"
                              "    for f in files: z.write(f)\n"
                              "for name, form in (('pax.tar', tarfile.PAX_FORMAT), ('gnu.tar', tarfile.GNU_FORMAT)):\n"
                              "    with tarfile.open(name, 'w', format=form) as t:\n"
                              "        for f in files: t.add(f)\n"
                              "class Cp437Info(zipfile.ZipInfo):\n"
                              "    def _encodeFilenameFlags(self):\n"
                              "        return self.filename.encode('cp437'), self.flag_bits\n"
                              "with zipfile.ZipFile('cp437.zip', 'w') as z:\n"
                              "    for n, data in (('Übersicht/größe ½.txt', b'a'), ('café.txt', b'b'), ('ñandú.txt', b'c')):\n"
                              "        i = Cp437Info(n, (2020, 1, 2, 3, 4, 6))\n"
                              "        i.create_system = 0\n"
                              "        z.writestr(i, data)\n"
                              "for name in ('python.zip', 'cp437.zip'):\n"
                              "    with zipfile.ZipFile(name) as z:\n"
                              "        z.extractall('by-' + name)\n"
                              "        with open(name + '.listed', 'w') as out:\n"
                              "            for n in sorted(z.namelist()): out.write(n + '\\n')\n"
                              "EOF\n"
                              "for t in pax gnu; do\n"
                              "  mkdir by-$t.tar && tar xf $t.tar -C by-$t.tar\n"
                              "  tar tf $t.tar | grep -v '/$' | sort > $t.tar.listed\n"
                              "done\n"))
        << ReadFileText(scratch.path() + "script.log");
    const char* archives[] = {"infozip.zip", "python.zip", "cp437.zip", "pax.tar", "gnu.tar"};
    std::string compare;
    for (const char* archive : archives) {
        SCOPED_TRACE(archive);
        ViewerRun list = RunViewer(Quoted(scratch.path() + archive) + " --list", scratch);
        EXPECT_EQ(0u, list.exitCode) << list.err;
        EXPECT_EQ("", list.err);  // nothing replaced, nothing cut
        std::vector<std::string> listed;
        for (const std::string& line : Split(list.out, "\r\n")) {
            std::vector<std::string> f = Split(line, "\t");
            ASSERT_GE(f.size(), 5u) << line;
            // The directory field is left out at the archive's top level.
            std::string path = f.size() > 5 && !f[5].empty() ? f[5] + "/" + f[0] : f[0];
            std::replace(path.begin(), path.end(), '\\', '/');
            listed.push_back(path);
        }
        std::sort(listed.begin(), listed.end());
        std::string names;
        for (const std::string& l : listed) names += l + "\n";
        EXPECT_EQ(ReadFileText(scratch.path() + archive + ".listed"), names);

        std::string target = scratch.path() + "saved-" + archive + "\\";
        ViewerRun save = RunViewer(Quoted(scratch.path() + archive) + " --save-all " + Quoted(target), scratch);
        EXPECT_EQ(0u, save.exitCode) << save.err;
        // Every entry is new: none asked to overwrite another.
        EXPECT_NE(std::string::npos, save.err.find("0 existing file(s) kept")) << save.err;
        compare += std::string("diff -r by-") + archive + " saved-" + archive + "\n";
    }
    EXPECT_TRUE(RunUnixScript(scratch.path(), compare)) << ReadFileText(scratch.path() + "script.log");
}

// Names crafted to hide what an entry is or to make a save stop: control,
// bidirectional and zero-width characters, devices the system reserves, and
// directories with trailing spaces or dots. The scripted list writes their
// control characters as escapes; Save All saves every one of them inside the
// target, under a name that shows what it is.
TEST(Viewer, HostileNamesAreAllSavedInsideTheTarget) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'EOF'\n"
                              "import zipfile\n"
                              "names = ['invoice.pdf\\n.exe', 'invoice\\u202efdp.exe', 'exe\\u200b.pdf',\n"
                              "         '\\u2066x\\u2069.txt', 'COM\\u00b9', 'COM\\u00b2.txt', 'LPT\\u00b3',\n"
                              "         'CONIN$', 'CONOUT$.txt', 'lpt1.txt', 'tdir2 /x2.txt', 'Z:..\\\\x.txt',\n"
                              "         'a\\tb\\x01\\x7f.txt', 'd\\x1b[31m/red.txt', 'dots.../f. . ', 'plain.txt']\n"
                              "with zipfile.ZipFile('hostile.zip', 'w') as z:\n"
                              "    for i, n in enumerate(names):\n"
                              "        info = zipfile.ZipInfo(n, (2020, 1, 2, 3, 4, 6))\n"
                              "        info.flag_bits |= 0x800\n"
                              "        z.writestr(info, str(i))\n"
                              "EOF\n"))
        << ReadFileText(scratch.path() + "script.log");
    const std::string archive = Quoted(scratch.path() + "hostile.zip");

    ViewerRun list = RunViewer(archive + " --list", scratch);
    EXPECT_EQ(0u, list.exitCode) << list.err;
    std::vector<std::string> names = ListedNames(list.out);
    ASSERT_EQ(16u, names.size()) << list.out;
    // The list for a script writes the control characters as escapes.
    EXPECT_EQ("invoice.pdf\\n.exe", names[0]);
    EXPECT_EQ("invoice\xE2\x80\xAE" "fdp.exe", names[1]);

    std::string target = scratch.path() + "saved\\";
    ViewerRun save = RunViewer(archive + " --save-all " + Quoted(target), scratch);
    EXPECT_EQ(0u, save.exitCode) << save.err;
    EXPECT_NE(std::string::npos, save.err.find("0 existing file(s) kept")) << save.err;
    ASSERT_TRUE(RunUnixScript(scratch.path(), "cd saved && find . -type f | LC_ALL=C sort > ../saved.list"));
    EXPECT_EQ("./Z~/x.txt\n"
              "./_COM\xC2\xB2.txt\n"
              "./_COM\xC2\xB9\n"
              "./_CONIN$\n"
              "./_CONOUT$.txt\n"
              "./_LPT\xC2\xB3\n"
              "./_lpt1.txt\n"
              "./_x_.txt\n"
              "./a_b__.txt\n"
              "./d_[31m/red.txt\n"
              "./dots/f\n"
              "./exe_.pdf\n"
              "./invoice.pdf_.exe\n"
              "./invoice_fdp.exe\n"
              "./plain.txt\n"
              "./tdir2/x2.txt\n",
              ReadFileText(scratch.path() + "saved.list"));
    EXPECT_EQ("0", ReadFileText(target + "invoice.pdf_.exe"));
}

// A scripted save goes on past an entry it cannot save, names it and why on
// stderr, and ends with a failure; every other entry is saved.
TEST(Viewer, ASaveThatCannotSaveAnEntrySaysWhichAndFails) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'EOF'\n"
                              "import zipfile\n"
                              "with zipfile.ZipFile('locked.zip', 'w') as z:\n"
                              "    for n in ('a.txt', 'secret\\n.txt', 'c.txt'): z.writestr(n, n)\n"
                              "# The middle entry claims to be encrypted, in both of its headers.\n"
                              "data = bytearray(open('locked.zip', 'rb').read())\n"
                              "i = data.find(b'PK\\x01\\x02')\n"
                              "while i >= 0:\n"
                              "    n = int.from_bytes(data[i + 28:i + 30], 'little')\n"
                              "    if data[i + 46:i + 46 + n].startswith(b'secret'):\n"
                              "        data[i + 8] |= 1\n"
                              "        data[int.from_bytes(data[i + 42:i + 46], 'little') + 6] |= 1\n"
                              "    i = data.find(b'PK\\x01\\x02', i + 4)\n"
                              "open('locked.zip', 'wb').write(data)\n"
                              "EOF\n"))
        << ReadFileText(scratch.path() + "script.log");
    std::string target = scratch.path() + "saved\\";
    ViewerRun save = RunViewer(Quoted(scratch.path() + "locked.zip") + " --save-all " + Quoted(target), scratch);
    EXPECT_EQ(1u, save.exitCode) << save.err;
    EXPECT_NE(std::string::npos, save.err.find("not saved: secret\\n.txt: This entry is encrypted")) << save.err;
    EXPECT_NE(std::string::npos, save.err.find("2 of 3 entries saved")) << save.err;
    EXPECT_EQ("a.txt", ReadFileText(target + "a.txt"));
    EXPECT_EQ("c.txt", ReadFileText(target + "c.txt"));
    EXPECT_EQ((std::vector<std::string>{"a.txt", "c.txt"}), ListFiles(target));
}

// An entry whose data the archive's checksum refuses is not saved: its file is
// removed, the run names the entry and the reason and fails, as bsdtar and
// unzip do. One data byte flipped in a stored 7z entry and in a stored ZIP
// entry (the kit's own reader).
TEST(Viewer, ADamagedEntryIsNotSavedAndTheRunSaysWhichAndWhy) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "mkdir d; printf 'the data of the first file\\n' > d/a.txt; printf 'b\\n' > d/b.txt\n"
                              "(cd d && 7z a -bd -mx0 ../stored.7z a.txt b.txt >/dev/null && zip -q -0 ../stored.zip a.txt b.txt)\n"
                              "python3 - <<'EOF'\n"
                              "for name in ('stored.7z', 'stored.zip'):\n"
                              "    d = bytearray(open(name, 'rb').read())\n"
                              "    d[d.find(b'the data')] ^= 0x20\n"
                              "    open('flipped-' + name, 'wb').write(d)\n"
                              "EOF\n"
                              "! bsdtar -xOf flipped-stored.7z >/dev/null 2>&1 && ! unzip -p flipped-stored.zip a.txt >/dev/null 2>&1\n"))
        << ReadFileText(scratch.path() + "script.log");
    struct {
        const char* archive;
        const char* reason;
    } cases[] = {{"flipped-stored.7z", "CRC"}, {"flipped-stored.zip", "CRC-32"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        std::string target = scratch.path() + "saved-" + c.archive + "\\";
        ViewerRun save = RunViewer(Quoted(scratch.path() + c.archive) + " --save-all " + Quoted(target), scratch);
        EXPECT_EQ(1u, save.exitCode) << save.err;
        EXPECT_NE(std::string::npos, save.err.find("damaged")) << save.err;
        EXPECT_NE(std::string::npos, save.err.find(c.reason)) << save.err;
        EXPECT_NE(std::string::npos, save.err.find("a.txt")) << save.err;
        EXPECT_FALSE(FileExists(target + "a.txt"));
    }
}

// A sparse entry of many gigabytes: its holes are not written, so the saved
// file takes about the disk its data takes, and it reads back as tar -x gives
// it, data and date. (A save that wrote the holes would fill gigabytes.)
TEST(Viewer, ASparseEntryIsSavedAsASparseFile) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "mkdir sp; truncate -s 8G sp/holes.img\n"
                              "printf start | dd of=sp/holes.img conv=notrunc 2>/dev/null\n"
                              "printf middle | dd of=sp/holes.img bs=1 seek=5000000000 conv=notrunc 2>/dev/null\n"
                              "printf end | dd of=sp/holes.img bs=1 seek=$((8 * 1024 * 1024 * 1024 - 3)) conv=notrunc 2>/dev/null\n"
                              "touch -d '2021-03-04 05:06:07.123456789' sp/holes.img\n"
                              "tar -S --format=pax -cf sparse.tar sp\n"
                              "mkdir by-tar; tar -xSf sparse.tar -C by-tar\n"))
        << ReadFileText(scratch.path() + "script.log");
    std::string target = scratch.path() + "saved\\";
    ViewerRun save = RunViewer(Quoted(scratch.path() + "sparse.tar") + " --save-all " + Quoted(target), scratch);
    EXPECT_EQ(0u, save.exitCode) << save.err;
    EXPECT_EQ(LastWriteTime(scratch.path() + "by-tar\\sp\\holes.img"), LastWriteTime(target + "sp\\holes.img"));
    // The data regions, where the file system keeps them, and the disk taken.
    EXPECT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'EOF'\n"
                              "import os, sys\n"
                              "def content(path):\n"
                              "    f = os.open(path, os.O_RDONLY); size = os.fstat(f).st_size; pos = 0; parts = []\n"
                              "    while pos < size:\n"
                              "        try: start = os.lseek(f, pos, os.SEEK_DATA)\n"
                              "        except OSError: break\n"
                              "        end = os.lseek(f, start, os.SEEK_HOLE); os.lseek(f, start, 0)\n"
                              "        data = os.read(f, end - start)\n"
                              "        parts.append((start + len(data) - len(data.lstrip(b'\\0')), data.strip(b'\\0')))\n"
                              "        pos = end\n"
                              "    return size, [p for p in parts if p[1]]\n"
                              "saved, made = content('saved/sp/holes.img'), content('by-tar/sp/holes.img')\n"
                              "print(saved, made)\n"
                              "blocks = os.stat('saved/sp/holes.img').st_blocks * 512\n"
                              "print('disk', blocks)\n"
                              "sys.exit(0 if saved == made and saved[0] == 8 << 30 and blocks < 1 << 20 else 1)\n"
                              "EOF\n"))
        << ReadFileText(scratch.path() + "script.log");
    RemoveTree(target);
}

// Links met before what they name: a ZIP's symbolic link (the kit's own
// reader) and a tar's hard link are saved with their target's data and date,
// as unzip and tar -x give them; the links that name nothing of the archive
// come after every other entry, so the save reaches them last and says so.
// A tar with a stray byte behind its end block and a ZIP whose directory size
// is 16 bytes short save whole, as the tools extract them; a tar entry that
// runs past the archive's end is saved with the bytes that are there.
TEST(Viewer, LinksAndOddEndsSaveWhatTheToolsExtract) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "rm -rf z by-*; mkdir z; cd z; printf 'target data\\n' > target.txt; touch -d '2020-02-03 04:05:06' target.txt\n"
                              "ln -s target.txt alink.txt; ln -s missing.txt dangling.txt\n"
                              "zip -q -y ../links.zip alink.txt dangling.txt target.txt; cd ..\n"
                              "mkdir by-links.zip; unzip -q links.zip -d by-links.zip\n"
                              "python3 - <<'EOF'\n"
                              "import io, struct, tarfile, zipfile\n"
                              "with tarfile.open('hard.tar', 'w', format=tarfile.GNU_FORMAT) as t:\n"
                              "    for name, target in (('early.txt', 'data.txt'), ('passwd', '/etc/passwd')):\n"
                              "        i = tarfile.TarInfo(name); i.type = tarfile.LNKTYPE; i.linkname = target; t.addfile(i)\n"
                              "    i = tarfile.TarInfo('data.txt'); i.size = 9; i.mtime = 1600000000; t.addfile(i, io.BytesIO(b'the data\\n'))\n"
                              "with tarfile.open('ok.tar', 'w', format=tarfile.USTAR_FORMAT) as t:\n"
                              "    for n in ('one.txt', 'two.txt'):\n"
                              "        i = tarfile.TarInfo(n); i.size = 4; i.mtime = 1700000000; t.addfile(i, io.BytesIO(b'data'))\n"
                              "d = bytearray(open('ok.tar', 'rb').read()); d[2048 + 700] = 0x41; open('stray.tar', 'wb').write(d)\n"
                              "with zipfile.ZipFile('two.zip', 'w') as z:\n"
                              "    z.writestr(zipfile.ZipInfo('first.txt', (2021, 1, 2, 3, 4, 6)), 'first')\n"
                              "    z.writestr(zipfile.ZipInfo('second.txt', (2021, 1, 2, 3, 4, 8)), 'second')\n"
                              "d = bytearray(open('two.zip', 'rb').read()); e = d.rfind(b'PK\\x05\\x06')\n"
                              "struct.pack_into('<I', d, e + 12, struct.unpack_from('<I', d, e + 12)[0] - 16)\n"
                              "open('short16.zip', 'wb').write(d)\n"
                              "i = tarfile.TarInfo('short.txt'); i.size = 100\n"
                              "open('past.tar', 'wb').write(i.tobuf(format=tarfile.USTAR_FORMAT) + b'fourteen bytes')\n"
                              "EOF\n"
                              "mkdir by-hard.tar by-stray.tar by-short16.zip\n"
                              // tar cannot link to a file it has not made yet; unzip warns.
                              "tar -xf hard.tar -C by-hard.tar 2>/dev/null || true; tar -xf stray.tar -C by-stray.tar\n"
                              "unzip -q short16.zip -d by-short16.zip 2>/dev/null || test -f by-short16.zip/second.txt\n"))
        << ReadFileText(scratch.path() + "script.log");
    ExpectSavedAsTheToolDoes(scratch, "stray.tar", "by-stray.tar\\", 2);
    ExpectSavedAsTheToolDoes(scratch, "short16.zip", "by-short16.zip\\", 2);
    // An entry whose size runs past the archive's end: the bytes that are
    // there are saved, and the run says that they are not the whole entry.
    std::string cut = scratch.path() + "saved-past.tar\\";
    ViewerRun past = RunViewer(Quoted(scratch.path() + "past.tar") + " --save-all " + Quoted(cut), scratch);
    EXPECT_EQ(1u, past.exitCode) << past.err;
    EXPECT_NE(std::string::npos, past.err.find("ends inside this entry")) << past.err;
    EXPECT_EQ("fourteen bytes", ReadFileText(cut + "short.txt"));
    struct {
        const char* archive;
        // Saved files, each with the data and date of the tool's file of the second name.
        std::vector<std::pair<std::string, std::string>> saved;
        const char* unsaved;  // the link that names nothing of the archive
    } cases[] = {{"links.zip", {{"alink.txt", "alink.txt"}, {"target.txt", "target.txt"}}, "dangling.txt"},
                 {"hard.tar", {{"data.txt", "data.txt"}, {"early.txt", "data.txt"}}, "passwd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        std::string target = scratch.path() + "saved-" + c.archive + "\\";
        std::string reference = scratch.path() + "by-" + c.archive + "\\";
        ViewerRun save = RunViewer(Quoted(scratch.path() + c.archive) + " --save-all " + Quoted(target), scratch);
        EXPECT_EQ(1u, save.exitCode) << save.err;
        EXPECT_NE(std::string::npos, save.err.find(c.unsaved)) << save.err;
        EXPECT_FALSE(FileExists(target + c.unsaved));
        for (const auto& f : c.saved) {
            EXPECT_TRUE(FileExists(target + f.first)) << f.first;
            EXPECT_TRUE(ReadFileText(reference + f.second) == ReadFileText(target + f.first)) << f.first;
            EXPECT_EQ(LastWriteTime(reference + f.second), LastWriteTime(target + f.first)) << f.first;
        }
    }
}

// RAR names stored as bytes, as rar on Unix writes them (UTF-8, no Unicode
// flag), and a link to one of them: listed under their names and saved as
// bsdtar extracts them, the link with its target's data. The archive is
// written here byte by byte (headers with their CRC-16, stored data).
TEST(Viewer, RarNamesStoredAsBytesAreListedAndSavedAsBsdtarDoes) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "rm -rf by-raw saved-raw; python3 - <<'EOF'\n"
                              "import struct, zlib\n"
                              "def block(kind, flags, body):\n"
                              "    head = struct.pack('<BHH', kind, flags, 7 + len(body)) + body\n"
                              "    return struct.pack('<H', zlib.crc32(head) & 0xFFFF) + head\n"
                              "out = b'Rar!\\x1a\\x07\\x00' + block(0x73, 0, bytes(6))\n"
                              "name = 'caf\\u00e9/na\\u00efve.txt'.encode()\n"
                              "for path, data, mode in ((name, b'raw name\\n', 0o100644), (b'link.txt', name, 0o120777)):\n"
                              "    body = struct.pack('<IIBIIBBHI', len(data), len(data), 3, zlib.crc32(data), 0x52640000, 20, 0x30,\n"
                              "                       len(path), mode) + path\n"
                              "    out += block(0x74, 0x8000, body) + data\n"
                              "open('raw.rar', 'wb').write(out + block(0x7B, 0x4000, b''))\n"
                              "EOF\n"
                              "mkdir by-raw; bsdtar -xf raw.rar -C by-raw; test -f by-raw/caf$'\\303\\251'/na$'\\303\\257've.txt\n"))
        << ReadFileText(scratch.path() + "script.log");
    ViewerRun list = RunViewer(Quoted(scratch.path() + "raw.rar") + " --list", scratch);
    EXPECT_EQ(0u, list.exitCode) << list.err;
    EXPECT_NE(std::string::npos, list.out.find("na\xC3\xAFve.txt\t")) << list.out;
    EXPECT_NE(std::string::npos, list.out.find("\tcaf\xC3\xA9")) << list.out;
    ViewerRun save = RunViewer(Quoted(scratch.path() + "raw.rar") + " --save-all " + Quoted(scratch.path() + "saved-raw"),
                               scratch);
    EXPECT_EQ(0u, save.exitCode) << save.err;
    // Names and data as bsdtar gives them (the link's through it).
    EXPECT_TRUE(RunUnixScript(scratch.path(), "diff -r by-raw saved-raw\n")) << ReadFileText(scratch.path() + "script.log");
}

// Options of a scripted run take a value that is neither empty nor unknown;
// otherwise the viewer says so and ends at once instead of waiting for a person.
TEST(Viewer, AnEmptyOrUnknownOptionValueIsAnError) {
    ScratchDir scratch;
    const char* lines[] = {"--open \"\"", "--save-all \"\"", "--screenshot \"\"", "--sort bogus", "--sort \"\"",
                           "--list --bogus", "--folder \"\" --list", "--open"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        ViewerRun run = RunViewer(std::string("--demo-entries 5 ") + line, scratch);
        EXPECT_EQ(2u, run.exitCode) << run.err;
        EXPECT_NE(std::string::npos, run.err.find("usage:")) << run.err;
        EXPECT_EQ("", run.out);
    }
}

// Sorting by name in the UTF-8 viewer: names are compared as the system
// compares them, character by character through Unicode, not byte by byte.
TEST(Viewer, NamesInManyScriptsAreSortedAsTheSystemComparesThem) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'EOF'\n"
                              "import zipfile\n"
                              "names = ['Zebra.txt', 'Äpfel.txt', 'éclair.txt', 'zoo.txt', 'apple.txt', 'Église.txt',\n"
                              "         'Ωmega.txt', 'Жук.txt', 'ёлка.txt', '中文.txt', '日本.txt', '한국.txt', 'Ölig.txt']\n"
                              "with zipfile.ZipFile('mixed.zip', 'w') as z:\n"
                              "    for n in names: z.writestr(n, n)\n"
                              "EOF\n"))
        << ReadFileText(scratch.path() + "script.log");
    ViewerRun run = RunViewer(Quoted(scratch.path() + "mixed.zip") + " --sort name --list", scratch);
    EXPECT_EQ(0u, run.exitCode) << run.err;
    std::vector<std::string> names = ListedNames(run.out);
    ASSERT_EQ(13u, names.size());
    for (size_t k = 1; k < names.size(); k++)
        EXPECT_LE(CompareAsViewer(names[k - 1].c_str(), names[k].c_str()), 0) << names[k - 1] << " / " << names[k];
    // Pairs whose bytes sort the other way round.
    struct {
        const char* before;
        const char* after;
    } table[] = {
        {"Äpfel.txt", "Zebra.txt"},
        {"éclair.txt", "zoo.txt"},
        {"Église.txt", "zoo.txt"},
        {"Ölig.txt", "Zebra.txt"},
        {"ёлка.txt", "Жук.txt"},
    };
    auto at = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    for (const auto& row : table) {
        EXPECT_LT(at(row.before), at(row.after)) << row.before << " / " << row.after;
        EXPECT_GT(strcmp(row.before, row.after), 0);  // a byte order would put them the other way
    }
}

// Archives of every format libarchive reads (a .deb among them), made by the real tools, saved
// whole by the viewer and compared byte for byte with what bsdtar -x (or the
// decompressor, for a file that is only compressed) writes. The tree holds a
// hard link and symbolic links to files of the archive, saved with their
// target's data; the sparse archives hold a file with holes; the pax archive
// has a global header, which is not an entry; the damaged ZIP archives (data in
// front, junk behind, a wrong directory offset or size) save as the intact one.
TEST(Viewer, SaveAllOfEveryFormatMatchesTheTools) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "rm -rf ftree sparse pkg by-* saved-* *.zip\n"
                              "mkdir -p ftree/sub ftree/docs\n"
                              "printf 'top level\\n' > ftree/top.txt\n"
                              "seq 1 20000 > ftree/docs/numbers.txt\n"
                              "head -c 40000 /dev/urandom > ftree/sub/random.bin\n"
                              "ln ftree/top.txt ftree/hard.txt\n"
                              "ln -s top.txt ftree/link.txt\n"
                              "ln -s ../docs/numbers.txt ftree/sub/up.txt\n"
                              "mkdir sparse; truncate -s 3M sparse/holes.img\n"
                              "printf middle | dd of=sparse/holes.img bs=1 seek=1500000 conv=notrunc 2>/dev/null\n"
                              "printf end | dd of=sparse/holes.img bs=1 seek=3000000 conv=notrunc 2>/dev/null\n"
                              "tar -cJf made.tar.xz ftree\n"
                              "tar -cjf made.tar.bz2 ftree\n"
                              "tar --zstd -cf made.tar.zst ftree\n"
                              "tar --format=pax --pax-option='comment=made for the test' -cf global.tar ftree\n"
                              "7z a -bd -snl made.7z ftree >/dev/null\n"
                              "find ftree | cpio -o -H newc > made.cpio 2>/dev/null\n"
                              "genisoimage -quiet -R -J -o made.iso ftree\n"
                              "gcab -c made.cab ftree/top.txt ftree/docs/numbers.txt ftree/sub/random.bin\n"
                              "(cd ftree/docs && ar rc ../../made.a numbers.txt ../top.txt)\n"
                              "mkdir -p pkg/DEBIAN pkg/usr/share/doc/t; cp ftree/top.txt pkg/usr/share/doc/t/\n"
                              "printf 'Package: t\\nVersion: 1\\nArchitecture: all\\nMaintainer: T <t@example.org>\\n"
                              "Description: test\\n' > pkg/DEBIAN/control\n"
                              "dpkg-deb -Zxz --root-owner-group -b pkg made.deb >/dev/null\n"
                              "bsdtar --format xar -cf made.xar ftree\n"
                              "tar -S --format=gnu -cf sparse-gnu.tar sparse\n"
                              "tar -S --format=pax --sparse-version=0.0 -cf sparse-00.tar sparse\n"
                              "tar -S --format=pax --sparse-version=0.1 -cf sparse-01.tar sparse\n"
                              "tar -S --format=pax --sparse-version=1.0 -cf sparse-10.tar sparse\n"
                              "for a in made.tar.xz made.tar.bz2 made.tar.zst global.tar made.7z made.cpio made.iso "
                              "made.cab made.a made.deb made.xar sparse-gnu.tar sparse-00.tar sparse-01.tar sparse-10.tar; do\n"
                              "  mkdir by-$a; bsdtar -xf $a -C by-$a\n"
                              "done\n"
                              // ZIP directories unzip reads although they are damaged.
                              "zip -q -r made.zip ftree; mkdir by-made.zip; unzip -q made.zip -d by-made.zip\n"
                              "head -c 3000 /dev/urandom > stub; cat stub made.zip > stub.zip\n"
                              "(cat made.zip; head -c 500 /dev/urandom) > junk.zip\n"
                              "python3 - <<'EOF'\n"
                              "import struct\n"
                              "d = open('made.zip', 'rb').read()\n"
                              "e = d.rfind(b'PK\\x05\\x06')\n"
                              "for name, offset, size in (('offset-7.zip', -7, 0), ('offset+100.zip', 100, 0), ('size+13.zip', 0, 13)):\n"
                              "    b = bytearray(d)\n"
                              "    s, o = struct.unpack('<II', b[e + 12:e + 20])\n"
                              "    struct.pack_into('<II', b, e + 12, s + size, o + offset)\n"
                              "    open(name, 'wb').write(b)\n"
                              "EOF\n"
                              "for z in gzip xz bzip2 zstd; do\n"
                              "  mkdir by-$z; cp ftree/docs/numbers.txt by-$z/numbers.txt\n"
                              "  $z -q -k -c ftree/docs/numbers.txt > numbers-$z.txt.$z\n"
                              "done\n"
                              "mv numbers-gzip.txt.gzip numbers.txt.gz; mv numbers-xz.txt.xz numbers.txt.xz\n"
                              "mv numbers-bzip2.txt.bzip2 numbers.txt.bz2; mv numbers-zstd.txt.zstd numbers.txt.zst\n"
                              // Data that compresses so well that its stream holds output
                              // after its last byte of input.
                              "python3 -c \"import zipfile\n"
                              "with zipfile.ZipFile('level9.zip', 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n"
                              "    z.writestr('a.txt', b'A' * 262304)\"\n"
                              "mkdir by-level9.zip; unzip -q level9.zip -d by-level9.zip\n"))
        << ReadFileText(scratch.path() + "script.log");
    struct Case {
        const char* archive;
        const char* reference;
        SameDates sameDates = DATES_FILES;
    } cases[] = {
        {"made.tar.xz", "by-made.tar.xz\\"}, {"made.tar.bz2", "by-made.tar.bz2\\"},
        {"made.tar.zst", "by-made.tar.zst\\"}, {"global.tar", "by-global.tar\\"},
        {"made.7z", "by-made.7z\\"}, {"made.cpio", "by-made.cpio\\"},
        {"made.iso", "by-made.iso\\"}, {"made.cab", "by-made.cab\\"},
        {"made.a", "by-made.a\\"}, {"made.deb", "by-made.deb\\"}, {"made.xar", "by-made.xar\\"},
        {"sparse-gnu.tar", "by-sparse-gnu.tar\\"}, {"sparse-00.tar", "by-sparse-00.tar\\"},
        {"sparse-01.tar", "by-sparse-01.tar\\"}, {"sparse-10.tar", "by-sparse-10.tar\\"},
        {"numbers.txt.gz", "by-gzip\\", DATES_NONE}, {"numbers.txt.xz", "by-xz\\", DATES_NONE},
        {"numbers.txt.bz2", "by-bzip2\\", DATES_NONE}, {"numbers.txt.zst", "by-zstd\\", DATES_NONE},
        {"stub.zip", "by-made.zip\\"}, {"junk.zip", "by-made.zip\\"},
        {"offset-7.zip", "by-made.zip\\"}, {"offset+100.zip", "by-made.zip\\"},
        {"size+13.zip", "by-made.zip\\"}, {"level9.zip", "by-level9.zip\\"},
    };
    for (const Case& c : cases) {
        ExpectSavedAsTheToolDoes(scratch, c.archive, c.reference, 1, c.sameDates);
    }
}

TEST(Viewer, OpensANamedEntryIntoAFileOfItsData) {
    uint32_t pick = 0;
    while (!Entry(pick).path[0] || DemoContentSize(Entry(pick)) < 100) pick++;
    DemoEntry e = Entry(pick);
    ScratchDir scratch;
    ViewerRun run = RunViewer("--demo-entries 60 --open " + Quoted(std::string(e.path) + "/" + e.name), scratch);
    EXPECT_EQ(0u, run.exitCode) << run.err;
    std::vector<std::string> fields = Split(run.out.substr(0, run.out.find("\r\n")), "\t");
    ASSERT_EQ(3u, fields.size()) << run.out;
    EXPECT_EQ(e.name, fields[0]);
    EXPECT_EQ(std::to_string(e.size), fields[2]);
    EXPECT_TRUE(Content(pick) == ReadFileText(fields[1])) << fields[1];
    DeleteFileA(fields[1].c_str());

    ViewerRun missing = RunViewer("--demo-entries 60 --open no-such-entry.txt", scratch);
    EXPECT_EQ(1u, missing.exitCode);
    EXPECT_EQ("", missing.out);
}

// --open finds an entry whatever bytes the names of the archive hold (a CR
// LF, a tab, a LF): by the name as the scripted list writes it, with its
// directory or without, in any letter case.
TEST(Viewer, OpensAnEntryWhateverBytesTheNamesHold) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'EOF'\n"
                              "import io, tarfile\n"
                              "with tarfile.open('names.tar', 'w', format=tarfile.PAX_FORMAT) as t:\n"
                              "    for n, data in [('a\\r\\nb.txt', b'crlf'), ('tab\\there.txt', b'tab'),\n"
                              "                    ('d/line\\nfeed.txt', b'lf'), ('plain.txt', b'plain')]:\n"
                              "        i = tarfile.TarInfo(n)\n"
                              "        i.size = len(data)\n"
                              "        t.addfile(i, io.BytesIO(data))\n"
                              "EOF\n"))
        << ReadFileText(scratch.path() + "script.log");
    struct {
        const char* asked;
        const char* data;
    } table[] = {
        {"plain.txt", "plain"},           {"a\\r\\nb.txt", "crlf"},         {"tab\\there.txt", "tab"},
        {"d/line\\nfeed.txt", "lf"},      {"line\\nfeed.txt", "lf"},        {"D\\LINE\\nFEED.TXT", "lf"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.asked);
        ViewerRun run = RunViewer(Quoted(scratch.path() + "names.tar") + " --open " + Quoted(row.asked), scratch);
        EXPECT_EQ(0u, run.exitCode) << run.err;
        std::vector<std::string> fields = Split(run.out.substr(0, run.out.find("\r\n")), "\t");
        ASSERT_EQ(3u, fields.size()) << run.out;
        EXPECT_EQ(row.data, ReadFileText(fields[1]));
        DeleteFileA(fields[1].c_str());
    }
}

// Printing every entry makes the engine read ahead until the section is
// complete; the viewer answers each read-ahead with more chunks.
TEST(Viewer, PrintPreviewWritesEveryPage) {
    ScratchDir scratch;
    std::string dir = scratch.path() + "pages";
    ViewerRun run = RunViewer("--demo-entries 300 --print-preview " + Quoted(dir), scratch);
    EXPECT_EQ(0u, run.exitCode) << run.err;
    std::vector<std::string> files = ListFiles(dir + "\\");
    ASSERT_GE(files.size(), 2u);
    EXPECT_NE(std::string::npos, run.err.find(std::to_string(files.size()) + " page(s)")) << run.err;
    for (size_t k = 0; k < files.size(); k++) {
        char name[32];
        snprintf(name, sizeof name, "page-%03u.bmp", (unsigned)(k + 1));
        ASSERT_EQ(name, files[k]);
        Bitmap page = ReadBitmap(dir + "\\" + files[k]);
        EXPECT_TRUE(page.ok && page.width == 1056 && page.height == 816) << files[k];
        EXPECT_TRUE(page.hasDark) << files[k] << " is blank";
    }
}

TEST(Viewer, ScreenshotShowsTheWindow) {
    ScratchDir scratch;
    std::string shot = scratch.path() + "shot.bmp";
    ViewerRun run = RunViewer("--demo-entries 50 --screenshot " + Quoted(shot), scratch);
    EXPECT_EQ(0u, run.exitCode) << run.err;
    Bitmap b = ReadBitmap(shot);
    EXPECT_TRUE(b.ok);
    EXPECT_FALSE(b.uniform);
    EXPECT_TRUE(b.hasDark);
}

TEST(Viewer, AFileThatIsNotAnArchiveEndsTheViewer) {
    ScratchDir scratch;
    std::string file = scratch.path() + "notes.txt";
    WriteFileText(file, "just some words, not an archive\r\n");
    ViewerRun run = RunViewer(Quoted(file) + " --list", scratch);
    EXPECT_EQ(2u, run.exitCode);
    EXPECT_EQ("", run.out);
    EXPECT_NE("", run.err);
}

namespace {

// The path of each listed entry, "dir/name", from the viewer's --list text.
std::vector<std::string> ListedPaths(const std::string& text) {
    std::vector<std::string> paths;
    for (const std::string& line : Split(text, "\r\n")) {
        std::vector<std::string> f = Split(line, "\t");
        if (f.empty() || f[0].empty()) continue;
        std::string dir = f.size() >= 6 ? f[5] : std::string();
        std::replace(dir.begin(), dir.end(), '\\', '/');
        paths.push_back(dir.empty() ? f[0] : dir + "/" + f[0]);
    }
    return paths;
}

// The folder tree's lines of a --tree run, in order: "path\tfiles[\tN parts]".
std::vector<std::string> TreeLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::string line : Split(text, "\n")) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace

// An archive of 100,005 entries, made by the tools at test time, seen through
// the folder pane: the tree agrees with the directories that unzip's list of
// names implies, the folders' lists (in parts where a folder holds more than a
// list does) together hold every file once, and Save All of a folder writes
// what unzip writes for it, also for entries far beyond the first 32,767.
TEST(Viewer, FoldersShowEveryEntryOfAnArchiveOfAnySize) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'PY'\n"
                              "import zipfile\n"
                              "layout = [('', 99), ('deps/small/', 46600), ('src/', 300), ('src/lib/', 20000),\n"
                              "          ('deps/big/', 33000)]\n"
                              "with zipfile.ZipFile('big.zip', 'w') as z:\n"
                              "    for d in ['empty/', 'src/', 'src/lib/', 'deps/', 'deps/big/', 'deps/small/']:\n"
                              "        z.writestr(d, '')\n"
                              "    for d, n in layout:\n"
                              "        for i in range(n):\n"
                              "            z.writestr('%sf%05d.txt' % (d, i), '%s %d\\n' % (d, i))\n"
                              "PY\n"
                              "unzip -Z1 big.zip > names\n"
                              // The folders the names imply, each with its files and parts.
                              "python3 - <<'PY'\n"
                              "import collections\n"
                              "files = collections.Counter(); folders = {''}\n"
                              "for name in open('names').read().split('\\n'):\n"
                              "    if not name: continue\n"
                              "    parts = name.rstrip('/').split('/')\n"
                              "    dirs = parts if name.endswith('/') else parts[:-1]\n"
                              "    for k in range(1, len(dirs) + 1): folders.add('/'.join(dirs[:k]) + '/')\n"
                              "    if not name.endswith('/'): files['/'.join(dirs) + '/' if dirs else ''] += 1\n"
                              "with open('expected.tree', 'w') as out:\n"
                              "    for f in sorted(folders):\n"
                              "        n = files[f]; p = (n + 32766) // 32767\n"
                              "        out.write((f or '/') + '\\t' + str(n) + ('\\t%d parts' % p if p > 1 else '') + '\\n')\n"
                              "PY\n"
                              "grep -v '/$' names | sort > files.sorted\n"
                              "mkdir by-unzip && cd by-unzip && unzip -q ../big.zip 'f*' 'src/f*' 'deps/big/f3276[7-9].txt' "
                              "'deps/big/f327[7-9]?.txt' 'deps/big/f32[89]??.txt'\n"))
        << ReadFileText(scratch.path() + "script.log");
    const std::string archive = Quoted(scratch.path() + "big.zip");

    ViewerRun tree = RunViewer(archive + " --tree", scratch);
    ASSERT_EQ(0u, tree.exitCode) << tree.err;
    std::vector<std::string> lines = TreeLines(tree.out), sortedLines = lines;
    std::sort(sortedLines.begin(), sortedLines.end());
    EXPECT_EQ(TreeLines(ReadFileText(scratch.path() + "expected.tree")), sortedLines);
    ASSERT_EQ("/\t99", lines.front());

    // Every folder's every part, listed: each file exactly once.
    std::vector<std::string> listed;
    for (const std::string& line : lines) {
        std::vector<std::string> f = Split(line, "\t");
        int parts = f.size() > 2 ? atoi(f[2].c_str()) : 1;
        for (int part = 1; part <= parts && f[1] != "0"; part++) {
            ViewerRun run = RunViewer(archive + " --folder " + Quoted(f[0]) + " --part " + std::to_string(part) +
                                          " --list",
                                      scratch);
            EXPECT_EQ(0u, run.exitCode) << f[0] << " " << part << ": " << run.err;
            std::vector<std::string> paths = ListedPaths(run.out);
            EXPECT_LE(paths.size(), 32767u) << f[0];
            listed.insert(listed.end(), paths.begin(), paths.end());
        }
    }
    std::sort(listed.begin(), listed.end());
    std::string joined;
    for (const std::string& p : listed) joined += p + "\n";
    EXPECT_TRUE(joined == ReadFileText(scratch.path() + "files.sorted")) << listed.size() << " files listed";

    // Save All of the root, of src/ and of the second part of deps/big/ (the
    // archive's last entries) writes what unzip writes of them.
    std::string target = scratch.path() + "saved\\";
    for (const char* folder : {"/ --part 1", "src", "deps/big --part 2"}) {
        ViewerRun run = RunViewer(archive + " --folder " + folder + " --save-all " + Quoted(target), scratch);
        EXPECT_EQ(0u, run.exitCode) << folder << ": " << run.err;
    }
    std::string reference = scratch.path() + "by-unzip\\";
    std::vector<std::string> files = ListFiles(reference);
    EXPECT_EQ(99u + 300u + 233u + 3u, files.size());  // and the directories src, deps, deps/big
    ASSERT_EQ(files, ListFiles(target));
    for (const std::string& f : files) {
        if (f.back() == '\\') continue;
        EXPECT_EQ(ReadFileText(reference + f), ReadFileText(target + f)) << f;
    }

    // The archive's very last entry opens from its folder's second part.
    ViewerRun open = RunViewer(archive + " --folder deps/big --part 2 --open f32999.txt", scratch);
    EXPECT_EQ(0u, open.exitCode) << open.err;
    std::vector<std::string> opened = Split(open.out, "\t");
    ASSERT_EQ(3u, opened.size()) << open.out;
    EXPECT_EQ("f32999.txt", opened[0]);
    EXPECT_EQ("deps/big/ 32999\n", ReadFileText(opened[1]));

    // The print preview takes the folder's files only: the root's 99 fit on a
    // few pages, far fewer than the whole archive would need.
    std::string pages = scratch.path() + "pages";
    ViewerRun preview = RunViewer(archive + " --folder / --print-preview " + Quoted(pages), scratch);
    EXPECT_EQ(0u, preview.exitCode) << preview.err;
    size_t printed = ListFiles(pages + "\\").size();
    EXPECT_GE(printed, 1u);
    EXPECT_LE(printed, 5u);

    // A folder that is not there, or a part beyond the last, is an error.
    for (const char* wrong : {"nowhere", "src --part 2", "src/f00001.txt"}) {
        ViewerRun run = RunViewer(archive + " --folder " + wrong + " --list", scratch);
        EXPECT_EQ(1u, run.exitCode) << wrong;
        EXPECT_EQ("", run.out) << wrong;
        EXPECT_NE(std::string::npos, run.err.find("no folder")) << wrong;
    }
}

// A file dropped on the window replaces the archive shown: its entries are
// listed, the first archive's are gone; a dropped file that is no archive
// leaves the shown one in place and says so.
// Archives whose directory has a shape that once took the viewer's memory with
// the square of its depth: one entry 45,000 folders deep in a tar.gz of a few
// hundred bytes, three ZIP names of 64 KB, and one 64 KB folder name. Each is
// listed and its tree written (paths cut beyond their limit) in little memory,
// with exit status 0.
TEST(Viewer, DeepPathsAndLongNamesAreListedInLittleMemory) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'PY'\n"
                              "import gzip, io, tarfile, zipfile\n"
                              "buf = io.BytesIO()\n"
                              "with tarfile.open(fileobj=buf, mode='w', format=tarfile.PAX_FORMAT) as t:\n"
                              "    info = tarfile.TarInfo('a/' * 45000 + 'f.txt'); info.size = 3\n"
                              "    t.addfile(info, io.BytesIO(b'hi\\n'))\n"
                              "open('deep.tgz', 'wb').write(gzip.compress(buf.getvalue(), 9))\n"
                              "with zipfile.ZipFile('long.zip', 'w') as z:\n"
                              "    for c in 'abc': z.writestr((c + '/') * 32000 + 'f.txt', 'x')\n"
                              "    z.writestr('n' * 65000 + '/g.txt', 'y')\n"
                              "PY\n"))
        << ReadFileText(scratch.path() + "script.log");
    const size_t limit = 200u << 20;  // it was 1.9 GB, and the run ended in std::bad_alloc
    const struct {
        const char* archive;
        size_t entries, folders;
    } cases[] = {{"deep.tgz", 1, 45001}, {"long.zip", 4, 3 * 32000 + 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string archive = Quoted(scratch.path() + c.archive);
        ViewerRun list = RunViewer(archive + " --list", scratch);
        EXPECT_EQ(0u, list.exitCode) << list.err;
        EXPECT_EQ(c.entries, TreeLines(list.out).size());
        EXPECT_LT(list.peakBytes, limit);
        ViewerRun tree = RunViewer(archive + " --tree", scratch);
        EXPECT_EQ(0u, tree.exitCode) << tree.err;
        EXPECT_LT(tree.peakBytes, limit);
        std::vector<std::string> lines = TreeLines(tree.out);
        ASSERT_EQ(c.folders, lines.size());
        EXPECT_EQ("/\t0", lines.front());
        size_t longest = 0;
        for (const std::string& line : lines) longest = std::max(longest, line.find('\t'));
        EXPECT_EQ(1024u, longest);
        std::string last = c.entries == 1 ? lines.back().substr(1021) : lines.back();
        EXPECT_EQ(c.entries == 1 ? std::string("...\t1") : std::string(259, 'n') + "/\t1", last);
    }
}

// Many folders, wide or deep, read in time close to linear: 100,000 folders of
// one file each, and a chain of 2,000 nested folders with a file in each. (It
// took minutes when every folder was placed in the tree one at a time.)
TEST(Viewer, ManyFoldersAreEachShownWithTheirFiles) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'PY'\n"
                              "import gzip, io, tarfile, zipfile\n"
                              "with zipfile.ZipFile('wide.zip', 'w') as z:\n"
                              "    for i in range(100000): z.writestr('d%06d/f.txt' % i, 'x')\n"
                              "buf = io.BytesIO()\n"
                              "with tarfile.open(fileobj=buf, mode='w', format=tarfile.PAX_FORMAT) as t:\n"
                              "    p = ''\n"
                              "    for i in range(2000):\n"
                              "        p += 'd/'\n"
                              "        info = tarfile.TarInfo(p); info.type = tarfile.DIRTYPE; t.addfile(info)\n"
                              "        info = tarfile.TarInfo(p + 'f'); info.size = 0; t.addfile(info)\n"
                              "open('deep.tgz', 'wb').write(gzip.compress(buf.getvalue(), 9))\n"
                              "PY\n"))
        << ReadFileText(scratch.path() + "script.log");
    ViewerRun wide = RunViewer(Quoted(scratch.path() + "wide.zip") + " --tree", scratch);
    ASSERT_EQ(0u, wide.exitCode) << wide.err;
    std::vector<std::string> lines = TreeLines(wide.out);
    ASSERT_EQ(100001u, lines.size());
    EXPECT_EQ("/\t0", lines[0]);
    EXPECT_EQ("d000000/\t1", lines[1]);
    EXPECT_EQ("d099999/\t1", lines.back());
    ViewerRun list = RunViewer(Quoted(scratch.path() + "wide.zip") + " --folder d054321 --list", scratch);
    EXPECT_EQ(0u, list.exitCode) << list.err;
    EXPECT_NE(std::string::npos, list.out.find("f.txt\t")) << list.out;

    ViewerRun deep = RunViewer(Quoted(scratch.path() + "deep.tgz") + " --tree", scratch);
    ASSERT_EQ(0u, deep.exitCode) << deep.err;
    lines = TreeLines(deep.out);
    ASSERT_EQ(2001u, lines.size());
    std::string path;
    for (size_t k = 1; k < lines.size(); k++) {
        path += "d/";
        ASSERT_EQ((path.size() > 1024 ? path.substr(0, 1021) + "..." : path) + "\t1", lines[k]) << k;
    }
}

TEST(Viewer, ADroppedArchiveReplacesTheShownOne) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "mkdir -p one/a two/b\n"
                              "printf 1 > one/a/first.txt\n"
                              "printf 2 > two/b/second.txt\n"
                              "printf 3 > two/third.txt\n"
                              "zip -q -r one.zip one\n"
                              "tar czf two.tgz two\n"
                              "printf 'no archive' > plain.txt\n"))
        << ReadFileText(scratch.path() + "script.log");
    std::string one = Quoted(scratch.path() + "one.zip");
    ViewerRun dropped = RunViewer(one + " --drop " + Quoted(scratch.path() + "two.tgz") + " --list", scratch);
    EXPECT_EQ(0u, dropped.exitCode) << dropped.err;
    std::vector<std::string> paths = ListedPaths(dropped.out);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ((std::vector<std::string>{"two/b/second.txt", "two/third.txt"}), paths);
    // The tree follows: two's folders, none of one's.
    ViewerRun tree = RunViewer(one + " --drop " + Quoted(scratch.path() + "two.tgz") + " --tree", scratch);
    EXPECT_EQ("/\t0\r\ntwo/\t1\r\ntwo/b/\t1\r\n", tree.out);

    ViewerRun refused = RunViewer(one + " --drop " + Quoted(scratch.path() + "plain.txt") + " --list", scratch);
    EXPECT_EQ(1u, refused.exitCode);
    EXPECT_EQ((std::vector<std::string>{"one/a/first.txt"}), ListedPaths(refused.out));
    EXPECT_NE(std::string::npos, refused.err.find("not an archive")) << refused.err;
}

// Find in a 100,000-entry archive: every file whose path holds the text, in any
// folder and in either case, is listed once, beyond the first list's reach too;
// the results save as those files; a text found nowhere lists nothing.
TEST(Viewer, FindTakesEveryMatchingFileOfAHundredThousand) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'PY'\n"
                              "import zipfile\n"
                              "with zipfile.ZipFile('many.zip', 'w') as z:\n"
                              "    for i in range(100000):\n"
                              "        name = 'top%02d/sub%d/%s%06d.txt' % (i % 50, i % 3, 'Report-' if i % 997 == 5 else 'f', i)\n"
                              "        z.writestr(name, 'entry %d\\n' % i)\n"
                              "PY\n"
                              "unzip -Z1 many.zip | grep -i 'report-' | LC_ALL=C sort > report.sorted\n"
                              "unzip -Z1 many.zip | grep 'top07/sub1/' | LC_ALL=C sort > top07.sorted\n"
                              "mkdir by-unzip && cd by-unzip && unzip -q ../many.zip '*Report-*'\n"))
        << ReadFileText(scratch.path() + "script.log");
    const std::string archive = Quoted(scratch.path() + "many.zip");
    const struct {
        const char* text;
        const char* expected;
    } table[] = {{"REPORT-", "report.sorted"}, {"top07\\sub1/", "top07.sorted"}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        ViewerRun run = RunViewer(archive + " --find " + Quoted(row.text) + " --list", scratch);
        ASSERT_EQ(0u, run.exitCode) << run.err;
        std::vector<std::string> paths = ListedPaths(run.out);
        std::sort(paths.begin(), paths.end());
        std::string joined;
        for (const std::string& p : paths) joined += p + "\n";
        EXPECT_TRUE(joined == ReadFileText(scratch.path() + row.expected)) << paths.size() << " listed";
    }
    std::string target = scratch.path() + "saved\\";
    ViewerRun save = RunViewer(archive + " --find report- --save-all " + Quoted(target), scratch);
    EXPECT_EQ(0u, save.exitCode) << save.err;
    std::string reference = scratch.path() + "by-unzip\\";
    std::vector<std::string> files = ListFiles(reference);
    EXPECT_GT(files.size(), 100u);
    ASSERT_EQ(files, ListFiles(target));
    for (const std::string& f : files)
        if (f.back() != '\\') EXPECT_EQ(ReadFileText(reference + f), ReadFileText(target + f)) << f;

    ViewerRun none = RunViewer(archive + " --find no-such-name --list", scratch);
    EXPECT_EQ(0u, none.exitCode) << none.err;
    EXPECT_EQ("", none.out);
}

// An archive of more entries than one list: a scripted run lists every one and
// Save All takes every one (those already there are kept), the parts beyond
// the first written as unzip writes them.
TEST(Viewer, AnArchiveLargerThanOneListIsTakenWhole) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'PY'\n"
                              "import zipfile, os\n"
                              "names = ['d%d/f%05d.txt' % (i % 3, i) for i in range(33000)]\n"
                              "with zipfile.ZipFile('big.zip', 'w') as z:\n"
                              "    for n in names: z.writestr(n, n + '\\n')\n"
                              "# The first list's entries are there already.\n"
                              "for n in names[:32767]:\n"
                              "    os.makedirs('saved/' + os.path.dirname(n), exist_ok=True)\n"
                              "    open('saved/' + n, 'w').write('kept\\n')\n"
                              "open('beyond', 'w').write('\\n'.join(names[32767:]) + '\\n')\n"
                              "PY\n"
                              "unzip -Z1 big.zip | sort > names.sorted\n"
                              "mkdir by-unzip && cd by-unzip && unzip -q ../big.zip $(cat ../beyond)\n"))
        << ReadFileText(scratch.path() + "script.log");
    const std::string archive = Quoted(scratch.path() + "big.zip");

    ViewerRun list = RunViewer(archive + " --list", scratch);
    EXPECT_EQ(0u, list.exitCode) << list.err;
    std::vector<std::string> paths = ListedPaths(list.out);
    EXPECT_EQ(33000u, paths.size());
    std::sort(paths.begin(), paths.end());
    std::string joined;
    for (const std::string& p : paths) joined += p + "\n";
    EXPECT_TRUE(joined == ReadFileText(scratch.path() + "names.sorted")) << paths.size() << " listed";

    std::string target = scratch.path() + "saved\\";
    ViewerRun save = RunViewer(archive + " --save-all " + Quoted(target), scratch);
    EXPECT_EQ(0u, save.exitCode) << save.err;
    EXPECT_NE(std::string::npos, save.err.find("233 of 33000 entries saved")) << save.err;
    EXPECT_NE(std::string::npos, save.err.find("32767 existing file(s) kept")) << save.err;
    std::string reference = scratch.path() + "by-unzip\\";
    std::vector<std::string> beyond = ListFiles(reference);
    size_t compared = 0;
    for (const std::string& f : beyond) {
        if (f.back() == '\\') continue;
        EXPECT_EQ(ReadFileText(reference + f), ReadFileText(target + f)) << f;
        compared++;
    }
    EXPECT_EQ(233u, compared);
    EXPECT_EQ("kept\n", ReadFileText(target + "d0\\f00000.txt"));
}

// Paths longer than the system's usual 259 characters are saved whole, as tar
// extracts them, beside the short ones.
TEST(Viewer, PathsLongerThanTheUsualLimitAreSaved) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'PY'\n"
                              "import io, tarfile\n"
                              "names = ['short/f%02d.txt' % i for i in range(32)]\n"
                              "names.insert(6, 'd' * 120 + '/' + 'e' * 100 + '/' + 'a long name ' + 'n' * 80 + '.txt')\n"
                              "with tarfile.open('long.tar', 'w', format=tarfile.PAX_FORMAT) as t:\n"
                              "    for n in names:\n"
                              "        data = (n + '\\n').encode()\n"
                              "        info = tarfile.TarInfo(n)\n"
                              "        info.size = len(data)\n"
                              "        t.addfile(info, io.BytesIO(data))\n"
                              "PY\n"
                              "mkdir by-tar && tar -xf long.tar -C by-tar\n"))
        << ReadFileText(scratch.path() + "script.log");
    std::string target = scratch.path() + "saved\\";
    ViewerRun save = RunViewer(Quoted(scratch.path() + "long.tar") + " --save-all " + Quoted(target), scratch);
    EXPECT_EQ(0u, save.exitCode) << save.err;
    EXPECT_NE(std::string::npos, save.err.find("33 of 33 entries saved")) << save.err;
    EXPECT_GT(target.size() + 120 + 100 + 96, (size_t)MAX_PATH);
    EXPECT_TRUE(RunUnixScript(scratch.path(), "diff -r by-tar saved")) << ReadFileText(scratch.path() + "script.log");
}

// An entry of 5 GiB (a sparse file, so the archive is small) is listed at its
// true size, not at the largest size 32 bits hold.
TEST(Viewer, SizesOfFourGibibytesAndMoreAreShownTruly) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "mkdir in && truncate -s 5G in/huge.img && printf small > in/small.txt\n"
                              "tar -cSf huge.tar -C in huge.img small.txt\n"))
        << ReadFileText(scratch.path() + "script.log");
    ViewerRun list = RunViewer(Quoted(scratch.path() + "huge.tar") + " --list", scratch);
    EXPECT_EQ(0u, list.exitCode) << list.err;
    std::vector<std::string> lines = Split(list.out, "\r\n");
    ASSERT_EQ(2u, lines.size()) << list.out;
    std::vector<std::string> huge = Split(lines[0], "\t"), small = Split(lines[1], "\t");
    ASSERT_GE(huge.size(), 4u);
    EXPECT_EQ("huge.img", huge[0]);
    EXPECT_EQ(0u, huge[3].find("5368709120")) << lines[0];
    EXPECT_EQ(0u, small[3].find("5")) << lines[1];
    // Opened, it is described to the viewer with its whole size.
    ViewerRun open = RunViewer(Quoted(scratch.path() + "huge.tar") + " --open huge.img", scratch);
    EXPECT_EQ(0u, open.exitCode) << open.err;
    std::vector<std::string> opened = Split(Split(open.out, "\r\n").at(0), "\t");
    ASSERT_EQ(3u, opened.size()) << open.out;
    EXPECT_EQ("5368709120", opened[2]);
}

// A file that is only compressed lists as its one entry and saves whole, also
// when its data begins with zeros (which looks like the end of a tar archive);
// a compressed empty tar archive says that it holds no files; a compressed
// file cut inside its header says it is damaged.
TEST(Viewer, ACompressedFileListsAsItsOneEntryAndAnEmptyArchiveSaysSo) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "{ head -c 512 /dev/zero; printf 'after the zeros'; } > lead.bin\n"
                              "gzip -k lead.bin; xz -k lead.bin\n"
                              "tar czf empty.tar.gz -T /dev/null\n"
                              "seq 1 5000 | gzip > numbers.gz; head -c 8 numbers.gz > cut.gz\n"))
        << ReadFileText(scratch.path() + "script.log");
    const std::string lead = ReadFileText(scratch.path() + "lead.bin");
    for (const char* archive : {"lead.bin.gz", "lead.bin.xz"}) {
        SCOPED_TRACE(archive);
        ViewerRun list = RunViewer(Quoted(scratch.path() + archive) + " --list", scratch);
        EXPECT_EQ(0u, list.exitCode) << list.err;
        EXPECT_EQ((std::vector<std::string>{"lead.bin"}), ListedNames(list.out));
        std::string target = scratch.path() + "saved-" + archive + "\\";
        ViewerRun save = RunViewer(Quoted(scratch.path() + archive) + " --save-all " + Quoted(target), scratch);
        EXPECT_EQ(0u, save.exitCode) << save.err;
        EXPECT_TRUE(ReadFileText(target + "lead.bin") == lead);
    }
    ViewerRun empty = RunViewer(Quoted(scratch.path() + "empty.tar.gz") + " --list", scratch);
    // No date is made up for them.
    EXPECT_EQ(3u, Split(RunViewer(Quoted(scratch.path() + "lead.bin.xz") + " --list", scratch).out, "\t").size());
    EXPECT_EQ(0u, empty.exitCode) << empty.err;
    EXPECT_EQ("", empty.out);
    EXPECT_NE(std::string::npos, empty.err.find("The archive holds no files.")) << empty.err;

    ViewerRun cut = RunViewer(Quoted(scratch.path() + "cut.gz") + " --list", scratch);
    EXPECT_EQ(1u, cut.exitCode) << cut.err;
    EXPECT_NE(std::string::npos, cut.err.find("damaged")) << cut.err;
}

// A gzip file lists and saves with the time its header holds, the time gunzip
// -N gives the file; one whose header holds none (gzip -n) has no date or
// time, and its file is made now, as gunzip -N makes it.
TEST(Viewer, AGzipFileTakesTheTimeOfItsHeader) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "printf 'dated\\n' > dated.txt; touch -d '2021-03-04 05:06:07 UTC' dated.txt\n"
                              "cp -p dated.txt undated.txt; gzip -k dated.txt; gzip -kn undated.txt\n"
                              "mkdir by-gunzip; cp dated.txt.gz undated.txt.gz by-gunzip/\n"
                              "cd by-gunzip && gunzip -N dated.txt.gz undated.txt.gz\n"))
        << ReadFileText(scratch.path() + "script.log");
    const struct {
        const char* name;
        size_t fields;  // of its listed line: name, [date, time,] size, method
        bool dated;
    } cases[] = {{"dated.txt", 5, true}, {"undated.txt", 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = Quoted(scratch.path() + c.name + ".gz");
        ViewerRun list = RunViewer(archive + " --list", scratch);
        EXPECT_EQ(0u, list.exitCode) << list.err;
        EXPECT_EQ(c.fields, Split(Split(list.out, "\r\n").at(0), "\t").size()) << list.out;
        ViewerRun properties = RunViewer(archive + " --properties " + c.name, scratch);
        EXPECT_NE(std::string::npos, properties.out.find("Date and time:\t")) << properties.out;
        EXPECT_EQ(!c.dated, properties.out.find("Date and time:\tnot recorded") != std::string::npos)
            << properties.out;
        std::string target = scratch.path() + "saved\\";
        ViewerRun save = RunViewer(archive + " --save-all " + Quoted(target), scratch);
        EXPECT_EQ(0u, save.exitCode) << save.err;
        EXPECT_EQ("dated\n", ReadFileText(target + c.name));
        uint64_t byGunzip = LastWriteTime(scratch.path() + "by-gunzip\\" + c.name), saved = LastWriteTime(target + c.name);
        if (c.dated) {
            EXPECT_EQ(byGunzip, saved);
        } else {
            // Made now, both of them: long after the time the header would have given.
            const uint64_t yearAfter = LastWriteTime(scratch.path() + "by-gunzip\\dated.txt") + 10000000ull * 86400 * 365;
            EXPECT_GT(saved, yearAfter);
            EXPECT_GT(byGunzip, yearAfter);
        }
    }
}

// An archive whose own file name is a device's (with an extension, as the
// system still takes it) opens as the file it is, by a full or a relative
// path; a pipe or a device given as the archive is not one.
TEST(Viewer, AnArchiveNamedLikeADeviceOpensAsItsFile) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "rm -rf in com1.tar prn.tar lpt1.tar aux.tar.gz nul.zip con.7z pipe.tar\n"
                              "mkdir in; printf inside > in/f.txt\n"
                              "tar cf com1.tar -C in f.txt; cp com1.tar prn.tar; cp com1.tar lpt1.tar; cp com1.tar aux.tar.gz\n"
                              "(cd in && zip -q ../nul.zip f.txt && 7z a -bd ../con.7z f.txt >/dev/null)\n"
                              "mkfifo pipe.tar\n"))
        << ReadFileText(scratch.path() + "script.log");
    for (const char* archive : {"com1.tar", "prn.tar", "lpt1.tar", "aux.tar.gz", "nul.zip", "con.7z"}) {
        SCOPED_TRACE(archive);
        ViewerRun list = RunViewer(Quoted(scratch.path() + archive) + " --list", scratch);
        EXPECT_EQ(0u, list.exitCode) << list.err;
        EXPECT_EQ((std::vector<std::string>{"f.txt"}), ListedNames(list.out));
    }
    std::string target = scratch.path() + "saved\\";
    ViewerRun save = RunViewer(Quoted(scratch.path() + "com1.tar") + " --save-all " + Quoted(target), scratch);
    EXPECT_EQ(0u, save.exitCode) << save.err;
    EXPECT_EQ("inside", ReadFileText(target + "f.txt"));

    for (const std::string& notArchive : {scratch.path() + "pipe.tar", std::string("Z:\\dev\\null")}) {
        SCOPED_TRACE(notArchive);
        ViewerRun run = RunViewer(Quoted(notArchive) + " --list", scratch);
        EXPECT_EQ(2u, run.exitCode) << run.err;
        EXPECT_EQ("", run.out);
    }
    // The system's own calls cannot remove these names.
    EXPECT_TRUE(RunUnixScript(scratch.path(), "rm -rf com1.tar prn.tar lpt1.tar aux.tar.gz nul.zip con.7z pipe.tar\n"));
}

// Central records that point at one entry's data (a bomb that would write
// the entry once per record) are listed, their saves refused, and the run
// says why and fails; the entry whose data it is, and the others, are saved.
TEST(Viewer, OverlappingZipEntriesAreListedButNotSaved) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'EOF'\n"
                              "import struct, zipfile\n"
                              "with zipfile.ZipFile('one.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                              "    z.writestr('big.bin', b'x' * (1 << 20))\n"
                              "    z.writestr('own.txt', b'own data')\n"
                              "raw = open('one.zip', 'rb').read()\n"
                              "cd = raw.find(b'PK\\x01\\x02')\n"
                              "second = raw.find(b'PK\\x01\\x02', cd + 4)\n"
                              "eocd = raw.find(b'PK\\x05\\x06')\n"
                              "records = raw[cd:eocd]\n"
                              "first = raw[cd:second]\n"
                              "for i in range(20):\n"
                              "    name = b'copy%02d.bin' % i\n"
                              "    r = first[:28] + struct.pack('<H', len(name)) + first[30:46] + name\n"
                              "    records += r\n"
                              "end = struct.pack('<4sHHHHIIH', b'PK\\x05\\x06', 0, 0, 22, 22, len(records), cd, 0)\n"
                              "open('bomb.zip', 'wb').write(raw[:cd] + records + end)\n"
                              "EOF\n"))
        << ReadFileText(scratch.path() + "script.log");
    const std::string archive = Quoted(scratch.path() + "bomb.zip");
    ViewerRun list = RunViewer(archive + " --list", scratch);
    EXPECT_EQ(0u, list.exitCode) << list.err;
    EXPECT_EQ(22u, ListedNames(list.out).size());
    EXPECT_NE(std::string::npos, list.err.find("20 entries overlap the data of another entry")) << list.err;

    std::string target = scratch.path() + "saved\\";
    ViewerRun save = RunViewer(archive + " --save-all " + Quoted(target), scratch);
    EXPECT_EQ(1u, save.exitCode) << save.err;
    EXPECT_EQ((size_t)1 << 20, ReadFileText(target + "big.bin").size());
    EXPECT_EQ("own data", ReadFileText(target + "own.txt"));
    EXPECT_FALSE(FileExists(target + "copy00.bin"));
}

// Names with control characters: the scripted list and tree write them as
// escapes, so each line is one entry (or folder) and its tabs separate its
// fields; the clipboard's text keeps their bytes.
TEST(Viewer, ScriptedTextEscapesControlCharacters) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'EOF'\n"
                              "import io, tarfile\n"
                              "with tarfile.open('controls.tar', 'w', format=tarfile.PAX_FORMAT) as t:\n"
                              "    for n in ['tab\\there.txt', 'line\\nfeed.txt', '\\x1b]0;title\\x07.txt',\n"
                              "              'csi\\u009b2J.txt', 'plain.txt', 'dir\\tx/in\\rside.txt']:\n"
                              "        data = n.encode()\n"
                              "        i = tarfile.TarInfo(n)\n"
                              "        i.size = len(data)\n"
                              "        t.addfile(i, io.BytesIO(data))\n"
                              "with tarfile.open('clash.tar', 'w') as t:\n"
                              "    for n in ['d\\ty/c\\x01ase\\x1b[2J.txt', 'd\\ty/C\\x01ASE\\x1b[2J.txt']:\n"
                              "        t.addfile(tarfile.TarInfo(n), io.BytesIO(b''))\n"
                              "EOF\n"))
        << ReadFileText(scratch.path() + "script.log");
    const std::string archive = Quoted(scratch.path() + "controls.tar");
    ViewerRun list = RunViewer(archive + " --list", scratch);
    EXPECT_EQ(0u, list.exitCode) << list.err;
    std::vector<std::string> lines = Split(list.out, "\r\n");
    ASSERT_EQ(6u, lines.size()) << list.out;
    std::vector<std::string> paths;
    for (const std::string& line : lines) {
        for (char c : line) EXPECT_TRUE(c == '\t' || (unsigned char)c >= 0x20) << line;
        std::vector<std::string> f = Split(line, "\t");
        ASSERT_GE(f.size(), 5u) << line;
        paths.push_back(f.size() > 5 ? f[5] + "/" + f[0] : f[0]);
    }
    EXPECT_EQ((std::vector<std::string>{"tab\\there.txt", "line\\nfeed.txt", "\\033]0;title\\a.txt",
                                        "csi\\302\\2332J.txt", "plain.txt", "dir\\tx/in\\rside.txt"}),
              paths);

    ViewerRun tree = RunViewer(archive + " --tree", scratch);
    EXPECT_EQ(0u, tree.exitCode) << tree.err;
    EXPECT_EQ((std::vector<std::string>{"/\t5", "dir\\tx/\t1"}), TreeLines(tree.out));

    // Stderr names an entry not saved with the same escapes as stdout.
    ViewerRun save = RunViewer(Quoted(scratch.path() + "clash.tar") + " --save-all " + Quoted(scratch.path() + "saved"),
                               scratch);
    EXPECT_EQ(1u, save.exitCode) << save.err;
    for (char c : save.err) EXPECT_TRUE(c == '\n' || (unsigned char)c >= 0x20) << save.err;
    EXPECT_NE(std::string::npos, save.err.find("save all: not saved: d\\ty\\C\\001ASE\\033[2J.txt: ")) << save.err;
}

// A file entry where a directory of the same name is (another entry's), or
// whose name differs from another's only in letter case (one file on the
// volume): it is not saved, and the run says so and fails rather than count it
// as an existing file kept.
TEST(Viewer, AnEntryInTheWayOfAnotherIsNotCountedAsKept) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'EOF'\n"
                              "import io, tarfile\n"
                              "def add(t, name, data):\n"
                              "    i = tarfile.TarInfo(name)\n"
                              "    i.size = len(data)\n"
                              "    t.addfile(i, io.BytesIO(data))\n"
                              "with tarfile.open('dir.tar', 'w') as t:\n"
                              "    add(t, 'x/y.txt', b'y'); add(t, 'x', b'a file x')\n"
                              "with tarfile.open('case.tar', 'w') as t:\n"
                              "    add(t, 'A.txt', b'upper'); add(t, 'a.txt', b'lower')\n"
                              "    add(t, 'Dir/x.txt', b'first'); add(t, 'dir/x.txt', b'second'); add(t, 'dir/y.txt', b'y')\n"
                              "EOF\n"))
        << ReadFileText(scratch.path() + "script.log");
    ViewerRun dirRun = RunViewer(Quoted(scratch.path() + "dir.tar") + " --save-all " +
                                     Quoted(scratch.path() + "dir\\"), scratch);
    EXPECT_EQ(1u, dirRun.exitCode) << dirRun.err;
    EXPECT_NE(std::string::npos, dirRun.err.find("not saved: x")) << dirRun.err;
    EXPECT_NE(std::string::npos, dirRun.err.find("0 existing file(s) kept")) << dirRun.err;
    EXPECT_EQ("y", ReadFileText(scratch.path() + "dir\\x\\y.txt"));

    const std::string saved = scratch.path() + "case\\";
    ViewerRun caseRun = RunViewer(Quoted(scratch.path() + "case.tar") + " --save-all " + Quoted(saved), scratch);
    EXPECT_EQ(1u, caseRun.exitCode) << caseRun.err;
    const std::string reason = ": Another entry of the archive has the same name but for letter case.\n";
    EXPECT_NE(std::string::npos, caseRun.err.find("save all: not saved: a.txt" + reason)) << caseRun.err;
    EXPECT_NE(std::string::npos, caseRun.err.find("save all: not saved: dir\\x.txt" + reason)) << caseRun.err;
    EXPECT_NE(std::string::npos, caseRun.err.find("save all: 3 of 5 entries saved under ")) << caseRun.err;
    EXPECT_NE(std::string::npos, caseRun.err.find("; 0 existing file(s) kept; 2 not saved\n")) << caseRun.err;
    EXPECT_EQ("upper", ReadFileText(saved + "A.txt"));
    EXPECT_EQ("first", ReadFileText(saved + "Dir\\x.txt"));
    EXPECT_EQ("y", ReadFileText(saved + "Dir\\y.txt"));
}

// The engine's progress dialog shown by a process (its bar and its name
// field tell it from other dialogs); null when there is none.
struct DialogSearch {
    DWORD processId;
    HWND dialog;
};
BOOL CALLBACK FindProgressDialog(HWND window, LPARAM param) {
    DialogSearch* s = (DialogSearch*)param;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char cls[16] = "";
    if (owner == s->processId && IsWindowVisible(window) && GetClassNameA(window, cls, sizeof cls) &&
        strcmp(cls, "#32770") == 0 && GetDlgItem(window, 105) && GetDlgItem(window, 106)) {
        s->dialog = window;
        return FALSE;
    }
    return TRUE;
}
HWND ProgressDialogOf(DWORD processId) {
    DialogSearch search = {processId, nullptr};
    EnumWindows(FindProgressDialog, (LPARAM)&search);
    return search.dialog;
}

// A person may cancel a scripted save in its progress dialog: the run says it
// was cancelled, in the words of the window's status line, and fails.
TEST(Viewer, ACancelledScriptedSaveSaysSo) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "mkdir big && head -c 400000000 /dev/zero > big/zeros.bin\n"
                              "for i in 1 2 3; do printf $i > big/small$i.txt; done\n"
                              "tar czf big.tgz big/zeros.bin big/small1.txt big/small2.txt big/small3.txt\n"
                              "rm -r big\n"))
        << ReadFileText(scratch.path() + "script.log");
    int cancels = 0;
    auto cancel = [&](DWORD processId) {
        HWND dialog = ProgressDialogOf(processId);
        if (dialog && cancels == 0) {
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            cancels++;
        }
    };
    const std::string target = scratch.path() + "saved\\";
    ViewerRun run = RunViewer(Quoted(scratch.path() + "big.tgz") + " --save-all " + Quoted(target), scratch, cancel);
    ASSERT_EQ(1, cancels) << run.err;
    EXPECT_EQ(1u, run.exitCode) << run.err;
    // Cancelled while the first entry is written: the rest is not saved.
    EXPECT_NE(std::string::npos, run.err.find("save all: Save cancelled: ")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(" of 4 saved.\n")) << run.err;
    EXPECT_FALSE(FileExists(target + "big\\zeros.bin"));
    EXPECT_FALSE(FileExists(target + "big\\small3.txt"));
}

// An entry that is itself an archive opens in the viewer, which lists its
// entries; going back shows the outer archive again; the extracted copy is
// gone once the viewer has left it, and when the viewer ends inside it.
TEST(Viewer, AnArchiveInsideAnArchiveOpensAndGoesBack) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "mkdir -p in/src && echo one > in/src/one.c && echo two > in/two.txt\n"
                              "(cd in && zip -qr ../inner.zip . && tar -czf ../inner.tgz src)\n"
                              "mkdir -p out/docs && cp inner.zip out/docs/ && cp inner.tgz out/ && echo top > out/top.txt\n"
                              "(cd out && zip -qr ../outer.zip .)\n"))
        << ReadFileText(scratch.path() + "script.log");
    const std::string outer = Quoted(scratch.path() + "outer.zip");
    auto copyOf = [](const std::string& err) {
        size_t at = err.find(" is shown from ");
        if (at == std::string::npos) return std::string();
        size_t start = at + 15, end = err.find_first_of("\r\n", start);
        return err.substr(start, end - start);
    };
    const struct {
        const char *entry, *back, *listed;
    } table[] = {
        {"docs/inner.zip", "", "one.c two.txt"},
        {"inner.tgz", "", "one.c"},
        {"docs/inner.zip", " --back", "inner.tgz inner.zip top.txt"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.entry) + row.back);
        ViewerRun run = RunViewer(outer + " --sort name --enter " + row.entry + row.back + " --list", scratch);
        EXPECT_EQ(0u, run.exitCode) << run.err;
        std::string names;
        for (const std::string& n : ListedNames(run.out)) names += (names.empty() ? "" : " ") + n;
        EXPECT_EQ(row.listed, names);
        std::string copy = copyOf(run.err);
        ASSERT_FALSE(copy.empty()) << run.err;
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(copy.c_str())) << copy << " is left";
    }
    // An entry that is no archive is not shown as one.
    ViewerRun text = RunViewer(outer + " --enter top.txt --list", scratch);
    EXPECT_EQ(1u, text.exitCode);
    EXPECT_EQ("", text.out);
}

// Properties show every field of an entry: its folder, size, method, date and
// time, and what its flags and text say (encrypted, a link and its target).
TEST(Viewer, PropertiesShowEveryFieldOfTheEntry) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "rm -rf p props.zip && mkdir -p p/docs && cd p && echo secret > secret.txt\n"
                              "head -c 3000 /dev/zero > docs/zeros.bin && touch -d '2021-03-04 05:06:08' docs/zeros.bin\n"
                              "ln -s missing-target dangling\n"
                              "zip -q -P pw ../props.zip secret.txt && zip -q -9 ../props.zip docs/zeros.bin\n"
                              "zip -q -y ../props.zip dangling\n"))
        << ReadFileText(scratch.path() + "script.log");
    const std::string archive = Quoted(scratch.path() + "props.zip");
    const struct {
        const char* entry;
        std::vector<std::string> lines;
    } table[] = {
        {"docs/zeros.bin",
         {"Name:\tzeros.bin", "Folder:\tdocs", "Size:\t3,000 bytes", "Method:\tDeflated", "Date and time:\t",
          "Flags:\tnone: an ordinary file", "Comment:\tnone"}},
        {"secret.txt", {"Name:\tsecret.txt", "Folder:\tthe archive's root", "Size:\t7 bytes", "Flags:\tencrypted"}},
        {"dangling", {"Flags:\ta link, directory or special file", "Link target:\t-> missing-target"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.entry);
        ViewerRun run = RunViewer(archive + " --properties " + row.entry, scratch);
        EXPECT_EQ(0u, run.exitCode) << run.err;
        std::vector<std::string> lines = Split(run.out, "\r\n");
        for (const std::string& want : row.lines)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.compare(0, want.size(), want) == 0; }))
                << want << " in\n" << run.out;
    }
    // The date and time as the user's locale writes them.
    ViewerRun zeros = RunViewer(archive + " --properties docs/zeros.bin", scratch);
    EXPECT_NE(std::string::npos, zeros.out.find("2021")) << zeros.out;
    EXPECT_NE(std::string::npos, zeros.out.find(":06:08")) << zeros.out;
    ViewerRun missing = RunViewer(archive + " --properties nothing.txt", scratch);
    EXPECT_EQ(1u, missing.exitCode);
    // A dangling link is no file the system can remove: the script's tree goes here.
    RunUnixScript(scratch.path(), "rm -rf p");
}

// Each page says "page N of M": the pages are counted before the first one is
// printed, and the run fails when the job then prints another number of them.
// Lists of one page, of a few and of many, a folder's and a find's, agree.
TEST(Viewer, ThePagesCountedAreThePagesPrinted) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'PY'\n"
                              "import zipfile\n"
                              "with zipfile.ZipFile('pages.zip', 'w') as z:\n"
                              "    for i in range(700):\n"
                              "        info = zipfile.ZipInfo('d%d/sub/file%04d.txt' % (i % 4, i))\n"
                              "        info.comment = (b'a comment long enough to wrap on the page ' * (i % 9))\n"
                              "        z.writestr(info, 'x' * i)\n"
                              "PY\n"))
        << ReadFileText(scratch.path() + "script.log");
    const std::string archive = Quoted(scratch.path() + "pages.zip");
    std::vector<std::string> lines = {"--demo-entries 1", "--demo-entries 45", "--demo-entries 900", archive,
                                      archive + " --folder d2/sub", archive + " --find file06"};
    int k = 0;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        std::string dir = scratch.path() + "pages" + std::to_string(k++);
        ViewerRun run = RunViewer(line + " --print-preview " + Quoted(dir), scratch);
        EXPECT_EQ(0u, run.exitCode) << run.err;
        size_t files = ListFiles(dir + "\\").size();
        EXPECT_GE(files, 1u);
        EXPECT_NE(std::string::npos, run.err.find("print preview: " + std::to_string(files) + " page(s)")) << run.err;
    }
}

namespace {

// The viewer started on an archive as a person starts it, driven through its
// menu commands (what the menu, the keys and the context menu send).
class ViewerWindow {
public:
    explicit ViewerWindow(const std::string& args) {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        std::string exe = BinDir() + "viewer.exe";
        std::string line = "\"" + exe + "\" " + args;
        std::vector<char> cmd(line.begin(), line.end());
        cmd.push_back(0);
        if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) {
            ADD_FAILURE() << "viewer.exe could not be started";
            return;
        }
        WaitForInputIdle(pi_.hProcess, 60000);
        frame_ = WaitFor([&] { return TopWindow("ArchiveViewerFrame"); });
    }
    ~ViewerWindow() {
        if (!pi_.hProcess) return;
        if (frame_) PostMessageA(frame_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(pi_.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    HWND frame() const { return frame_; }
    // A top-level window of the viewer's of a class, or null.
    HWND TopWindow(const char* className) const {
        WindowSearch find = {pi_.dwProcessId, className, nullptr};
        EnumWindows(MatchTopWindow, (LPARAM)&find);
        return find.found;
    }
    // The engine's list box (control 23 of the display window); null when there is none.
    HWND List() const {
        WindowSearch find = {0, "ListBox", nullptr};
        EnumChildWindows(frame_, MatchList, (LPARAM)&find);
        return find.found;
    }
    int ListCount() const {
        HWND list = List();
        return list ? (int)SendMessageA(list, LB_GETCOUNT, 0, 0) : -1;
    }
    // Sends a menu command and waits until the viewer has carried it out.
    void Command(int id) const {
        DWORD_PTR result = 0;
        EXPECT_TRUE(SendMessageTimeoutA(frame_, WM_COMMAND, (WPARAM)id, 0, SMTO_NORMAL, 600000, &result)) << id;
    }
    // Polls until found gives a window (or true), for up to two minutes: a guard
    // against a viewer that never gets there, not a limit on its speed.
    template <typename Found>
    static auto WaitFor(Found found) -> decltype(found()) {
        for (int i = 0; i < 6000; i++) {
            auto f = found();
            if (f) return f;
            Sleep(20);
        }
        return found();
    }

private:
    struct WindowSearch {
        DWORD process;
        const char* className;
        HWND found;
    };
    static bool HasClass(HWND w, const char* className) {
        char name[64] = "";
        GetClassNameA(w, name, sizeof name);
        return lstrcmpiA(name, className) == 0;
    }
    static BOOL CALLBACK MatchTopWindow(HWND w, LPARAM l) {
        WindowSearch* f = (WindowSearch*)l;
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == f->process && HasClass(w, f->className)) f->found = w;
        return f->found == nullptr;
    }
    static BOOL CALLBACK MatchList(HWND w, LPARAM l) {
        WindowSearch* f = (WindowSearch*)l;
        if (GetDlgCtrlID(w) == 23 && HasClass(w, f->className)) f->found = w;
        return f->found == nullptr;
    }
    PROCESS_INFORMATION pi_ = {};
    HWND frame_ = nullptr;
};

std::string ClipboardText() {
    std::string text;
    for (int i = 0; i < 50 && !OpenClipboard(nullptr); i++) Sleep(20);
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* p = data ? (const char*)GlobalLock(data) : nullptr;
    if (p) {
        text.assign(p, strnlen(p, GlobalSize(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

std::string WindowText(HWND window) {
    char text[256] = "";
    SendMessageA(window, WM_GETTEXT, sizeof text, (LPARAM)text);
    return text;
}

// The preview of a window's list: the text of its page label on the first page
// and, after End, on the last; the preview is closed again.
std::pair<std::string, std::string> PreviewLabels(const ViewerWindow& viewer) {
    viewer.Command(IDM_PRINT_PREVIEW);
    HWND preview = ViewerWindow::WaitFor([&] { return viewer.TopWindow("ArchiveViewerPreview"); });
    if (!preview) return {};
    HWND label = FindWindowExA(preview, nullptr, "Static", nullptr);
    std::pair<std::string, std::string> labels;
    labels.first = WindowText(label);
    SendMessageA(preview, WM_KEYDOWN, VK_END, 0);
    labels.second = WindowText(label);
    SendMessageA(preview, WM_KEYDOWN, VK_ESCAPE, 0);
    return labels;
}

}  // namespace

// In the window, Copy and the print preview of all entries of an archive larger
// than one list take every entry once, part after part of the flat list: the
// clipboard holds the scripted list's text of the whole archive, in the
// archive's order (or, reversed, backwards), and the preview has the pages of
// the first 32,767 entries and of the rest together, its last page ending
// with the last entry.
TEST(Viewer, CopyAndPrintOfAllEntriesTakeEveryPart) {
    ScratchDir scratch;
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "python3 - <<'PY'\n"
                              "import zipfile\n"
                              "# Their names in another order than the archive's.\n"
                              "names = ['d%d/f%05d.txt' % (i % 3, i * 7919 % 40000) for i in range(40000)]\n"
                              "for archive, part in (('big.zip', names), ('first.zip', names[:32767]),\n"
                              "                      ('rest.zip', names[32767:])):\n"
                              "    with zipfile.ZipFile(archive, 'w') as z:\n"
                              "        for n in part: z.writestr(n, n)\n"
                              "PY\n"
                              "unzip -Z1 big.zip > names.txt\n"))
        << ReadFileText(scratch.path() + "script.log");
    const std::string archive = Quoted(scratch.path() + "big.zip");
    ViewerRun list = RunViewer(archive + " --list", scratch);
    ASSERT_EQ(0u, list.exitCode) << list.err;
    const std::vector<std::string> inOrder = Split(ReadFileText(scratch.path() + "names.txt"), "\n");
    ASSERT_EQ(40000u, inOrder.size());
    ASSERT_EQ(inOrder, ListedPaths(list.out));

    // The pages of the two parts, each previewed alone.
    int partPages[2] = {};
    const char* parts[2] = {"first.zip", "rest.zip"};
    for (int k = 0; k < 2; k++) {
        ViewerWindow alone(Quoted(scratch.path() + parts[k]));
        ASSERT_TRUE(alone.frame());
        ASSERT_TRUE(ViewerWindow::WaitFor([&] { return alone.ListCount() == (k == 0 ? 32767 : 7233); }));
        std::string last = PreviewLabels(alone).second;
        last.erase(std::remove(last.begin(), last.end(), ','), last.end());
        ASSERT_EQ(1, sscanf(last.c_str(), "Page %d", &partPages[k])) << last;
    }

    ViewerWindow viewer(archive);
    ASSERT_TRUE(viewer.frame());
    ASSERT_TRUE(ViewerWindow::WaitFor([&] { return viewer.ListCount() == 32767; }));
    viewer.Command(IDM_SELECT_ALL);
    viewer.Command(IDM_COPY);
    std::string copied = ClipboardText();
    EXPECT_EQ(40000u, Split(copied, "\r\n").size());
    EXPECT_TRUE(copied == list.out) << copied.size() << " bytes copied, " << list.out.size() << " listed";
    // The view shows the first part again, every line selected.
    EXPECT_EQ(32767, viewer.ListCount());
    EXPECT_EQ(32767, (int)SendMessageA(viewer.List(), LB_GETSELCOUNT, 0, 0));

    std::pair<std::string, std::string> labels = PreviewLabels(viewer);
    const std::string pages = std::to_string(partPages[0] + partPages[1]);
    auto grouped = [](std::string n) {
        for (int at = (int)n.size() - 3; at > 0; at -= 3) n.insert((size_t)at, ",");
        return n;
    };
    EXPECT_EQ(0u, labels.first.find("Page 1 of " + grouped(pages) + ", whole page; entries 1-"))
        << labels.first << " (parts alone: " << partPages[0] << " and " << partPages[1] << " pages)";
    EXPECT_EQ(0u, labels.second.find("Page " + grouped(pages) + " of " + grouped(pages) + ", whole page; entries "))
        << labels.second;
    EXPECT_NE(std::string::npos, labels.second.find("-40,000 of 40,000")) << labels.second;
    // Closed, the preview leaves the first part shown with its selection.
    EXPECT_EQ(32767, viewer.ListCount());
    EXPECT_EQ(32767, (int)SendMessageA(viewer.List(), LB_GETSELCOUNT, 0, 0));

    // Reversed, the archive's order backwards: the last part first.
    viewer.Command(IDM_SORT_REVERSE);
    viewer.Command(IDM_SELECT_ALL);
    viewer.Command(IDM_COPY);
    std::vector<std::string> backwards(inOrder.rbegin(), inOrder.rend());
    EXPECT_TRUE(ListedPaths(ClipboardText()) == backwards);

    // In name order, the whole archive in name order (the system compares
    // these names as their numbers), not each part sorted on its own; and
    // printed, the same pages.
    viewer.Command(IDM_SORT_NAME);
    viewer.Command(IDM_SELECT_ALL);
    viewer.Command(IDM_COPY);
    std::vector<std::string> byName;
    for (const std::string& line : Split(ClipboardText(), "\r\n")) byName.push_back(line.substr(0, line.find('\t')));
    std::vector<std::string> sortedNames;
    for (const std::string& path : inOrder) sortedNames.push_back(path.substr(path.rfind('/') + 1));
    std::sort(sortedNames.begin(), sortedNames.end());
    EXPECT_TRUE(byName == sortedNames) << byName.size() << " lines, the first " << (byName.empty() ? "" : byName[0]);
    labels = PreviewLabels(viewer);
    EXPECT_EQ(0u, labels.second.find("Page " + grouped(pages) + " of " + grouped(pages) + ", whole page; entries "))
        << labels.second;
    EXPECT_NE(std::string::npos, labels.second.find("-40,000 of 40,000")) << labels.second;
    EXPECT_EQ(32767, viewer.ListCount());
}
