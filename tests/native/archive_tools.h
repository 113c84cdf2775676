// Running the system's archivers from a test: a scratch directory, shell
// scripts, their output, a tree of sample files with known dates, and the
// checks that compare what the tools report with what a listing holds.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/formats/archive_listing.h"
#include "tests/native/archive_fixture.h"

namespace tools {

// Runs a bash script; answers its standard output and sets *ok to whether it
// exited with 0.
inline std::string Run(const std::string& script, bool* ok = nullptr) {
    char path[] = "/tmp/archive-script-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) {
        if (ok) *ok = false;
        return std::string();
    }
    FILE* f = fdopen(fd, "w");
    fputs("set -e\nexport TZ=UTC LC_ALL=C.UTF-8\n", f);
    fputs(script.c_str(), f);
    fclose(f);
    std::string command = std::string("bash ") + path;
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[65536];
    size_t n;
    while (p && (n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    int status = p ? pclose(p) : -1;
    if (ok) *ok = status == 0;
    remove(path);
    return out;
}

inline bool Have(const char* programs) {
    bool ok;
    Run(std::string("for p in ") + programs + "; do command -v $p >/dev/null; done", &ok);
    return ok;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::string s = ReadFile(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

struct ScratchDir {
    std::string path;
    ScratchDir() {
        char t[] = "/tmp/archive-tools-XXXXXX";
        path = mkdtemp(t) ? t : "";
    }
    ~ScratchDir() {
        if (!path.empty()) Run("rm -rf '" + path + "'");
    }
};

// Sample files under dir/src: text and binary data, an empty file and an empty
// directory, names with spaces and beyond ASCII, a name longer than 100
// characters, odd and old modification times, a symbolic and a hard link.
inline bool MakeSampleTree(const std::string& dir) {
    bool ok;
    Run("cd '" + dir + "'\n"
        "mkdir -p 'src/sub dir/nested' 'src/empty dir'\n"
        "printf 'plain text\\n' > src/plain.txt\n"
        ": > src/empty.txt\n"
        "python3 -c 'import random,sys; r=random.Random(7); sys.stdout.buffer.write(bytes(r.getrandbits(8) for _ in range(300000)))' > 'src/sub dir/nested/deep.bin'\n"
        "python3 -c 'import sys; sys.stdout.write(\"a compressible line\\n\" * 12000)' > 'src/sub dir/compressible.txt'\n"
        "printf odd > 'src/odd second.txt'; touch -d '2019-06-07 08:09:11' 'src/odd second.txt'\n"
        "printf old > src/old.txt; touch -d '1995-01-02 03:04:06' src/old.txt\n"
        "printf 'caf\\303\\251' > $'src/na\\303\\257ve caf\\303\\251.txt'\n"
        "printf long > \"src/sub dir/$(printf 'x%.0s' $(seq 150)).txt\"\n"
        "ln -s plain.txt src/link-to-plain\n"
        "ln src/plain.txt src/hard.txt\n"
        "touch -d '2018-01-01 00:00:01' 'src/empty dir' 'src/sub dir/nested' 'src/sub dir' src\n",
        &ok);
    return ok;
}

// Names kept in UTF-8, as the tools print them; times in UTC.
inline ListingEnvironment Utf8Environment() { return ListingEnvironmentOf(EncodeUtf8Char, nullptr); }

// Seconds of a calendar time (days from a fixed origin; only differences matter).
inline int64_t Seconds(int y, int mo, int d, int h, int mi, int s) {
    int64_t days = 0;
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    for (int year = 1970; year < y; year++) days += (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 366 : 365;
    days += before[mo - 1] + d - 1;
    if (mo > 2 && (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) days++;
    return ((days * 24 + h) * 60 + mi) * 60 + s;
}

inline int64_t DosSeconds(int date, int time) {
    return Seconds(1980 + (date >> 9), (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
}

// Seconds of a time as a tool prints it, read from its first 14 digits in the
// order year, month, day, hour, minute, second ("20190607.080911" or
// "2019-06-07 08:09:11.25"); a fraction behind them is dropped.
inline int64_t SecondsOfText(const std::string& text) {
    std::string d;
    for (size_t i = 0; i < text.size() && d.size() < 14; i++)
        if (text[i] >= '0' && text[i] <= '9') d += text[i];
    if (d.size() != 14) return -1;
    return Seconds(std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)), std::stoi(d.substr(6, 2)),
                   std::stoi(d.substr(8, 2)), std::stoi(d.substr(10, 2)), std::stoi(d.substr(12, 2)));
}

// The tools show a time to the second, the list two seconds at a time.
inline void ExpectSameTime(const std::string& theirs, const fixture::ReadEntry& e) {
    int64_t difference = SecondsOfText(theirs) - DosSeconds(e.date, e.time);
    EXPECT_GE(difference, 0) << theirs;
    EXPECT_LE(difference, 1) << theirs;
}

// Extracts a listed entry: refused when it is not extractable, otherwise the
// bytes of the file the tool wrote.
inline void ExpectExtraction(fixture::ListingRun& run, int32_t entry, bool extractable, const std::string& toolFile) {
    fixture::Collected extracted;
    uint16_t result = run.Extract(entry, &extracted);
    if (!extractable) {
        EXPECT_EQ(EXTRACT_FAILED, result);
        return;
    }
    EXPECT_EQ(EXTRACT_OK, result);
    EXPECT_EQ(ReadFile(toolFile), extracted.data);
}

// A suite whose tests share, once per suite, a scratch directory with the
// sample tree and the archives Suite::MakeArchives(dir) builds in it; its tests
// are skipped when one of Suite::Programs() is missing.
template <typename Suite>
class ToolSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!Have(Suite::Programs())) return;
        scratch_ = new ScratchDir();
        ready_ = MakeSampleTree(scratch_->path) && Suite::MakeArchives(scratch_->path);
    }
    static void TearDownTestSuite() {
        delete scratch_;
        scratch_ = nullptr;
        ready_ = false;
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "one of " << Suite::Programs() << " is missing";
    }
    static std::string Dir() { return scratch_->path; }

    static ScratchDir* scratch_;
    static bool ready_;
};

template <typename Suite>
ScratchDir* ToolSuite<Suite>::scratch_ = nullptr;
template <typename Suite>
bool ToolSuite<Suite>::ready_ = false;

// Splits the first n whitespace-separated fields off a line; the rest, after
// one space, is the last element.
inline std::vector<std::string> Fields(const std::string& line, int n) {
    std::vector<std::string> out;
    size_t p = 0;
    for (int i = 0; i < n; i++) {
        while (p < line.size() && line[p] == ' ') p++;
        size_t e = line.find(' ', p);
        if (e == std::string::npos) return std::vector<std::string>();
        out.push_back(line.substr(p, e - p));
        p = e;
    }
    out.push_back(p + 1 <= line.size() ? line.substr(p + 1) : std::string());
    return out;
}

// True when name under dir, followed as the system follows links, is a
// regular file inside dir: what a link of the archive must resolve to for the
// list to stand it for its target.
inline bool RegularInside(const std::string& dir, const std::string& name) {
    bool ok;
    Run("root=$(readlink -f '" + dir + "'); p=$(readlink -f '" + dir + "/" + name +
            "') && [ -f \"$p\" ] && case \"$p\" in \"$root\"/*) exit 0;; esac; exit 1\n",
        &ok);
    return ok;
}

// The entry numbers of a listing by full name (directory and name joined).
inline std::map<std::string, int32_t> EntriesByName(const fixture::ListingRun& run, uint32_t listed) {
    std::map<std::string, int32_t> out;
    for (uint32_t i = 0; i < listed; i++) {
        fixture::ReadEntry e = run.Entry((int16_t)i);
        out[e.path.empty() ? e.name : e.path + "/" + e.name] = (int32_t)i;
    }
    return out;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line)) out.push_back(line);
    return out;
}

}  // namespace tools
