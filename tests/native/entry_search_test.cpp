// Finding entries across the whole archive: a part of the name or of the path,
// in either case, across every folder and past the capacity of one list; the
// results are a well-formed section whose entries map back to the archive's.
#include <gtest/gtest.h>

#include <set>

#include "host/formats/entry_search.h"
#include "host/formats/folder_section.h"
#include "tests/native/archive_fixture.h"
#include "tests/native/zip_run.h"

using namespace fixture;

namespace {

// Checks the search first on single records and then over a large index. Record builds the bytes
// of one entry; RecordHasKey matches them against a text prepared by SearchKey. The large test
// adds such records to a FolderIndex, opens a search section on it, steps it to the end while
// Collect gathers the chunks, and compares the section's entries and the chunks read back with the
// names that went in.
std::vector<uint8_t> Record(const std::string& dir, const std::string& name) {
    RecordBuilder r;
    RecordReset(&r);
    RecordAddText(&r, ARCF_NAME, name.c_str());
    RecordAddU32(&r, ARCF_SIZE, 7);
    if (!dir.empty()) RecordAddText(&r, ARCF_PATH, dir.c_str());
    return std::vector<uint8_t>(r.bytes, r.bytes + r.length);
}

bool Holds(const std::string& dir, const std::string& name, const std::string& text) {
    std::vector<uint8_t> r = Record(dir, name);
    return RecordHasKey(r.data(), (uint32_t)r.size(), SearchKey(text));
}

// The path and name are matched as one text joined by a slash, so "lib/ma" spans both. Slash and
// backslash are equal on either side, and an empty text matches nothing.
TEST(EntrySearch, APartOfTheNameOrPathInEitherCase) {
    const struct {
        const char *dir, *name, *text;
        bool found;
    } table[] = {
        {"src/lib", "Main.c", "main", true},
        {"src/lib", "Main.c", "MAIN.C", true},
        {"src/lib", "Main.c", "lib/ma", true},
        {"src\\lib", "Main.c", "src/lib/main", true},
        {"src/lib", "Main.c", "src\\lib", true},
        {"", "Main.c", "main", true},
        {"src/lib", "Main.c", "lib/main.cc", false},
        {"src/lib", "Main.c", "docs", false},
        {"src/lib", "Main.c", "", false},
        // Bytes beyond ASCII compare as they are.
        {"daten", "\xC3\x84nderung.txt", "\xC3\x84nder", true},
        {"daten", "\xC3\x84nderung.txt", "\xC3\xA4nder", false},
    };
    for (const auto& row : table)
        EXPECT_EQ(row.found, Holds(row.dir, row.name, row.text)) << row.dir << " " << row.name << " " << row.text;
}

TEST(EntrySearch, AMalformedRecordIsReadNoFurtherThanItsBytes) {
    std::vector<uint8_t> r = Record("src", "name.txt");
    for (size_t cut = 0; cut < r.size(); cut++) {
        // A new vector of exactly the cut length keeps the rest of the record from lying behind
        // it. The match result is ignored, because only the reading bounds matter here.
        std::vector<uint8_t> part(r.begin(), r.begin() + (long)cut);
        RecordHasKey(part.data(), (uint32_t)part.size(), SearchKey("name"));
    }
}

// 100,000 files in 100 folders: the text's files in every folder, the first
// list's worth of them when there are more.
TEST(EntrySearch, FindsAcrossEveryEntryOfAHundredThousand) {
    FolderIndex index;
    FolderIndexInit(&index);
    const uint32_t total = 100000;
    for (uint32_t i = 0; i < total; i++) {
        std::string dir = "top" + std::to_string(i % 100) + "/sub";
        // The numbers 7, 1007 and so on up to 99007 give 100 "Report-" names. Each of them leaves
        // 7 when divided by 100, so they share the folder top7/sub.
        std::string name = (i % 1000 == 7 ? "Report-" : "file-") + std::to_string(i) + ".txt";
        std::vector<uint8_t> r = Record(dir, name);
        FolderIndexAddFile(&index, dir, r.data(), (uint32_t)r.size());
    }
    const struct {
        const char* text;
        uint32_t found;
    } table[] = {
        {"report", total / 1000},
        {"top42/sub/", total / 100},
        {"99999.txt", 1},
        {"file-", (uint32_t)LISTING_CAPACITY},  // 99,900 match: the first list's worth
        {"nothing", 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        FolderSection s;
        Emitted emitted;
        FolderSectionOpenSearch(&s, &index, row.text, 0, Collect, &emitted);
        // One step with the largest count must complete the search, as the next check confirms.
        FolderSectionStep(&s, UINT32_MAX, true);
        EXPECT_TRUE(s.finished);
        // Fatal on a mismatch, because the loop below uses the expected count to index the
        // results.
        ASSERT_EQ(row.found, s.entries.size());
        ExpectWellFormedChunks(emitted, row.found);
        std::set<uint32_t> seen;
        for (uint32_t e = 0; e < row.found; e++) {
            uint32_t archiveEntry;
            ASSERT_TRUE(FolderSectionEntry(&s, (int32_t)e, &archiveEntry));
            // insert reports false for a number already seen, so no archive entry may be listed
            // twice.
            EXPECT_TRUE(seen.insert(archiveEntry).second);
            // Reading back is sampled; entry 0 is included whenever anything was found.
            if (e % 97 != 0) continue;
            ReadEntry back = ReadBack(emitted, (int16_t)e);
            EXPECT_NE(std::string::npos, SearchKey(back.path + "/" + back.name).find(SearchKey(row.text)));
            // Files were added in order of i, so the archive entry must equal the number in the
            // name. For "file-42.txt" the dash is at 4 and the length is 11, so 11 - 4 - 5 = 2
            // digits are taken; the 5 covers the dash and ".txt".
            EXPECT_EQ(std::to_string(archiveEntry), back.name.substr(back.name.find('-') + 1, back.name.size() - back.name.find('-') - 5));
        }
    }
}

}  // namespace
