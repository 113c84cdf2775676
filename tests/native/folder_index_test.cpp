// The folder index the listing fills: the folders the paths imply, every file
// numbered and extractable past the list's capacity, and one folder's files
// laid out as a section of their own, in numbered parts when they are many.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "host/formats/folder_section.h"
#include "tests/native/archive_fixture.h"
#include "tests/native/library_run.h"
#include "tests/native/zip_run.h"

using namespace fixture;

namespace {

// Every folder as "path: files", the root as "/".
std::map<std::string, uint32_t> FolderCounts(const FolderIndex& index) {
    std::map<std::string, uint32_t> out;
    for (size_t i = 0; i < index.folders.size(); i++)
        out["/" + FolderIndexPath(&index, (int32_t)i)] = index.folders[i].files;
    return out;
}

std::vector<ZipItem> ZipItems(const std::vector<std::string>& names) {
    std::vector<ZipItem> items;
    for (const std::string& n : names) {
        items.push_back(ZipItem());
        items.back().name = n;
        items.back().data = "data of " + n;
    }
    return items;
}

std::vector<TarItem> TarItems(const std::vector<std::string>& names) {
    std::vector<TarItem> items;
    for (const std::string& n : names) {
        items.push_back(TarItem());
        items.back().name = n;
        if (n.back() == '/') items.back().type = '5';
        else items.back().data = "data of " + n;
    }
    return items;
}

// Lays out a folder part to its end after the listing is done.
struct SectionRun {
    FolderSection section;
    Emitted emitted;
    SectionRun(const FolderIndex* index, int32_t folder, uint32_t part) {
        FolderSectionOpen(&section, index, folder, part, Collect, &emitted);
        for (int i = 0; i < 100000 && !section.finished; i++) FolderSectionStep(&section, 3, true);
    }
};

}  // namespace

// Directories written or implied, in either format and however the path is
// written, are one folder each; directory entries hold no file.
TEST(FolderIndex, FoldersAreWhatThePathsImply) {
    std::vector<std::string> names = {"top.txt", "a/", "a/1.txt", "a/b/c/2.txt", "./a/b/3.txt", "empty/",
                                      "x\\y\\4.txt", "/abs/5.txt", "a//b/6.txt"};
    std::map<std::string, uint32_t> expected = {{"/", 1},     {"/a", 1},    {"/a/b", 2},   {"/a/b/c", 1},
                                                {"/empty", 0}, {"/x", 0},   {"/x/y", 1},   {"/abs", 1}};
    FolderIndex zipIndex, tarIndex;
    FolderIndexInit(&zipIndex);
    FolderIndexInit(&tarIndex);
    ZipRun zip(BuildZip(ZipItems(names)), LISTING_CAPACITY, TestEnvironment(), &zipIndex);
    TarRun tar(BuildTar(TarItems(names)), false, LISTING_CAPACITY, TestEnvironment(), &tarIndex);
    EXPECT_EQ(expected, FolderCounts(zipIndex));
    EXPECT_EQ(expected, FolderCounts(tarIndex));
    EXPECT_EQ(7u, FolderIndexEntries(&zipIndex));
    EXPECT_EQ(7u, FolderIndexEntries(&tarIndex));

    const struct {
        const char* path;
        const char* folder;
    } lookups[] = {{"", ""}, {"/", ""}, {"a/b", "a/b"}, {"/a/b/", "a/b"}, {"a\\b\\c", "a/b/c"}, {"./x/y", "x/y"},
                   {"nothing", nullptr}, {"a/b/c/2.txt", nullptr}};
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.path);
        int32_t folder = FolderIndexFind(&zipIndex, l.path);
        if (!l.folder) {
            EXPECT_EQ(FOLDER_NONE, folder);
            continue;
        }
        ASSERT_NE(FOLDER_NONE, folder);
        EXPECT_EQ(l.folder, FolderIndexPath(&zipIndex, folder));
    }
    // Subfolder counts follow the tree.
    EXPECT_EQ(4u, zipIndex.folders[FOLDER_ROOT].subfolders);
    EXPECT_EQ(1u, zipIndex.folders[(size_t)FolderIndexFind(&zipIndex, "a")].subfolders);
}

// With an index, entries beyond the list's capacity keep an archive entry
// number and can be extracted; the list itself is as without an index, and
// the message says where the rest is.
TEST(FolderIndex, EveryFileIsNumberedPastTheCapacity) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; i++) names.push_back("d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt");
    names.insert(names.begin() + 7, "d9/");
    for (int gzip = 0; gzip < 3; gzip++) {
        SCOPED_TRACE(gzip);
        FolderIndex index;
        FolderIndexInit(&index);
        std::unique_ptr<ListingRun> run;
        if (gzip == 2) run.reset(new ZipRun(BuildZip(ZipItems(names)), 10, TestEnvironment(), &index));
        else run.reset(new TarRun(gzip ? Gzip(BuildTar(TarItems(names))) : BuildTar(TarItems(names)), gzip == 1,
                                  10, TestEnvironment(), &index));
        EXPECT_EQ(10u, run->Status().listed);
        EXPECT_EQ(30u, run->Status().leftOut);
        ExpectWellFormedChunks(run->emitted, 10);
        EXPECT_EQ(40u, FolderIndexEntries(&index));
        EXPECT_NE(std::string::npos, ListingMessage(run->Status()).find("Every entry is listed in its folder."));
        for (int32_t e : {0, 9, 10, 39}) {
            Collected out;
            EXPECT_EQ(EXTRACT_OK, run->Extract(e, &out)) << e;
            EXPECT_EQ("data of d" + std::to_string(e % 3) + "/f" + std::to_string(e) + ".txt", out.data);
        }
        Collected none;
        EXPECT_EQ(0xFFFF, run->Extract(40, &none));
        EXPECT_EQ(1u, FolderCounts(index).count("/d9"));
    }
}

// A step passes over a bounded number of entries even when each goes into
// the index, and no entry is lost where a step ends.
TEST(FolderIndex, StepsStayBoundedAndLoseNothing) {
    std::vector<std::string> names;
    for (int i = 0; i < 20000; i++) names.push_back("dir" + std::to_string(i) + "/");
    names.push_back("dir5/last.txt");
    FolderIndex index;
    FolderIndexInit(&index);
    ZipRun run(BuildZip(ZipItems(names)), 0, TestEnvironment(), &index);
    EXPECT_GE(run.steps, 3);
    EXPECT_EQ(20001u, index.folders.size());
    EXPECT_EQ(1u, FolderIndexEntries(&index));
    EXPECT_EQ(1u, index.folders[(size_t)FolderIndexFind(&index, "dir5")].files);
}

// A folder's section numbers its files from 0 in the order read; a folder of
// more files than a list holds comes in parts that together hold each of its
// files once; every entry maps back to its archive entry.
TEST(FolderIndex, FolderSectionsInParts) {
    const int big = LISTING_CAPACITY + 100;
    std::vector<ZipItem> items;
    for (int i = 0; i < big + 50; i++) {
        items.push_back(ZipItem());
        items.back().name = (i % 7 == 3 && i < 350 ? "small/" : "big/") + std::to_string(i);
    }
    FolderIndex index;
    FolderIndexInit(&index);
    ZipRun run(BuildZip(items), LISTING_CAPACITY, TestEnvironment(), &index);
    int32_t bigFolder = FolderIndexFind(&index, "big"), smallFolder = FolderIndexFind(&index, "small");
    ASSERT_NE(FOLDER_NONE, bigFolder);
    uint32_t bigFiles = index.folders[(size_t)bigFolder].files;
    EXPECT_EQ(2u, FolderParts(bigFiles));
    EXPECT_EQ(1u, FolderParts(index.folders[(size_t)smallFolder].files));
    EXPECT_EQ(1u, FolderParts(0));

    std::set<uint32_t> seen;
    for (uint32_t part = 0; part < 2; part++) {
        SectionRun s(&index, bigFolder, part);
        uint32_t expected = part == 0 ? (uint32_t)LISTING_CAPACITY : bigFiles - LISTING_CAPACITY;
        ASSERT_EQ(expected, s.section.entries.size());
        ExpectWellFormedChunks(s.emitted, expected);
        for (int32_t e : {0, (int32_t)expected - 1}) {
            uint32_t archiveEntry;
            ASSERT_TRUE(FolderSectionEntry(&s.section, e, &archiveEntry));
            ReadEntry r = ReadBack(s.emitted, (int16_t)e);
            EXPECT_EQ("big", r.path);
            // The name is the archive's index of the item; the archive entry
            // number counts files, which here are all the items.
            EXPECT_EQ(std::to_string(archiveEntry), r.name);
        }
        for (uint32_t a : s.section.entries) EXPECT_TRUE(seen.insert(a).second) << a;
    }
    EXPECT_EQ(bigFiles, seen.size());
    // Each part knows the first and last file it covers, in the archive's order.
    uint32_t first, last;
    ASSERT_TRUE(FolderIndexPartEntries(&index, bigFolder, 0, &first, &last));
    SectionRun whole0(&index, bigFolder, 0), whole1(&index, bigFolder, 1);
    EXPECT_EQ(whole0.section.entries.front(), first);
    EXPECT_EQ(whole0.section.entries.back(), last);
    EXPECT_EQ(std::to_string(last), FolderIndexEntryName(&index, last));
    ASSERT_TRUE(FolderIndexPartEntries(&index, bigFolder, 1, &first, &last));
    EXPECT_EQ(whole1.section.entries.front(), first);
    EXPECT_EQ(whole1.section.entries.back(), last);
    EXPECT_FALSE(FolderIndexPartEntries(&index, bigFolder, 2, &first, &last));
    EXPECT_FALSE(FolderIndexPartEntries(&index, FolderIndexFind(&index, ""), 0, &first, &last));
    SectionRun beyond(&index, bigFolder, 2);
    EXPECT_TRUE(beyond.section.finished);
    EXPECT_TRUE(beyond.emitted.chunks.empty());
    uint32_t unused;
    EXPECT_FALSE(FolderSectionEntry(&beyond.section, 0, &unused));
}

// While the listing reads on, a folder's section gains what the index gains
// and is finished only once the listing is done.
TEST(FolderIndex, FolderSectionGrowsWhileTheListingReads) {
    std::vector<std::string> names;
    for (int i = 0; i < 3000; i++) names.push_back((i % 2 ? "odd/" : "even/") + std::string(60, 'n') + std::to_string(i));
    Bytes zip = BuildZip(ZipItems(names));
    MemorySpan span = {zip.data(), zip.size()};
    ZipListing listing;
    Emitted flat;
    ASSERT_TRUE(ZipListingOpen(&listing, MemorySource(&span), LISTING_CAPACITY, Collect, &flat));
    FolderIndex index;
    FolderIndexInit(&index);
    ListingAttachFolders(&listing.writer, &listing.status, &index);
    ListingEnvironment env = TestEnvironment();
    ZipListingStep(&listing, 4, env);
    ASSERT_FALSE(listing.status.finished);
    int32_t odd = FolderIndexFind(&index, "odd");
    FolderSection section;
    Emitted emitted;
    FolderSectionOpen(&section, &index, odd, 0, Collect, &emitted);
    FolderSectionStep(&section, 1000, false);
    size_t early = section.entries.size();
    EXPECT_GT(early, 0u);
    EXPECT_FALSE(section.finished);
    while (!listing.status.finished) {
        ZipListingStep(&listing, 2, env);
        FolderSectionStep(&section, 1, listing.status.finished);
    }
    while (!section.finished) FolderSectionStep(&section, 1, true);
    EXPECT_EQ(1500u, section.entries.size());
    ExpectWellFormedChunks(emitted, 1500);
    EXPECT_EQ(std::string(60, 'n') + "2999", ReadBack(emitted, 1499).name);
    ZipListingClose(&listing);
}

// However deep or long the paths, the index holds each folder's own name once:
// its memory follows the length of the paths read, not its square. Every
// folder counts the files below it.
TEST(FolderIndex, DeepPathsAndLongNamesCostTheirLength) {
    const struct {
        const char* what;
        std::string component;
        int depth;
        int paths;
    } shapes[] = {{"45,000 folders deep", "a", 45000, 1}, {"three 64 KB names", "bc", 21000, 3},
                  {"one 64 KB folder name", std::string(65000, 'n'), 1, 2}};
    uint8_t record[40] = {1};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        FolderIndex index;
        FolderIndexInit(&index);
        size_t pathBytes = 0;
        std::string deepest;
        for (int p = 0; p < shape.paths; p++) {
            std::string path = std::to_string(p);
            for (int k = 0; k < shape.depth; k++) path += "/" + shape.component;
            pathBytes += path.size();
            FolderIndexAddFile(&index, path, record, sizeof record);
            FolderIndexAddFile(&index, path, record, sizeof record);
            deepest = path;
        }
        EXPECT_EQ((size_t)shape.paths * shape.depth + shape.paths + 1, index.folders.size());
        EXPECT_LT(FolderIndexBytes(&index), 64 * index.folders.size() + 4 * pathBytes);
        int32_t folder = FolderIndexFind(&index, deepest);
        ASSERT_NE(FOLDER_NONE, folder);
        EXPECT_EQ(deepest, FolderIndexPath(&index, folder));
        EXPECT_EQ(shape.component, FolderIndexName(&index, folder));
        EXPECT_EQ(2u, index.folders[(size_t)folder].files);
        EXPECT_EQ(2u, index.folders[(size_t)folder].allFiles);
        EXPECT_EQ(0u, index.folders[FOLDER_ROOT].files);
        EXPECT_EQ(2u * shape.paths, index.folders[FOLDER_ROOT].allFiles);
        EXPECT_EQ(2u, index.folders[(size_t)FolderIndexFind(&index, "0")].allFiles);
    }
}

// The index costs a bounded number of bytes per entry beyond the record.
TEST(FolderIndex, MemoryGrowsLinearly) {
    FolderIndex index;
    FolderIndexInit(&index);
    uint8_t record[80] = {1};
    for (int i = 0; i < 50000; i++) FolderIndexAddFile(&index, "d" + std::to_string(i % 100), record, sizeof record);
    size_t bytes = FolderIndexBytes(&index);
    EXPECT_LT(bytes, 50000u * (sizeof record + 2 + 8) * 3 / 2);
    const uint8_t* back;
    uint32_t length;
    ASSERT_TRUE(FolderIndexRecord(&index, 49999, &back, &length));
    EXPECT_EQ(sizeof record, length);
    EXPECT_EQ(1, back[0]);
    EXPECT_FALSE(FolderIndexRecord(&index, 50000, &back, &length));
}

// Each directory is looked up from the components it shares with the one
// before: whatever came before, it names the folder its own path names, as an
// index that met only that directory finds it.
TEST(FolderIndex, DirectoriesFoundFromTheOneBefore) {
    const std::vector<std::string> directories = {
        "a/b/c",  "a/b/c/d", "a/b",    "a/bc",   "a/b/cd", "a/b/c/d/e", "a//b/./c/d", "a\\b\\x", "",
        "a/b/c/", "a/b/c",   "x/./y",  "x/y/z",  "x/yz",   "x/y",       "./a/b",      "a",       "ab/c",
        "a/b/c",  "/a/b/c/", "a/b/c/../d", "a/b/c/..",   "a/b",   "z", "z/", "z//w", "z/w/."};
    FolderIndex index;
    FolderIndexInit(&index);
    for (const std::string& directory : directories) {
        SCOPED_TRACE(directory);
        int32_t folder = FolderIndexFolder(&index, directory);
        FolderIndex alone;
        FolderIndexInit(&alone);
        std::string expected = FolderIndexPath(&alone, FolderIndexFolder(&alone, directory));
        EXPECT_EQ(expected, FolderIndexPath(&index, folder));
        EXPECT_EQ(folder, FolderIndexFind(&index, expected));
    }
    // Every folder once: no folder was made twice by a walk from the wrong place.
    std::set<std::string> paths;
    for (size_t i = 0; i < index.folders.size(); i++) paths.insert(FolderIndexPath(&index, (int32_t)i));
    EXPECT_EQ(index.folders.size(), paths.size());
}

// A chain of nested folders with a file in each, and many folders side by
// side: the index looks up a bounded number of components per folder, not
// every component of every path again (which took the square of the depth).
TEST(FolderIndex, WorkFollowsTheFoldersNotThePathLengths) {
    uint8_t record[8] = {1};
    const struct {
        const char* what;
        bool nested;
    } shapes[] = {{"20,000 nested folders", true}, {"20,000 folders side by side", false}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        FolderIndex index;
        FolderIndexInit(&index);
        std::string path;
        for (int i = 0; i < 20000; i++) {
            path = shape.nested ? path + "d/" : "top/d" + std::to_string(i) + "/";
            FolderIndexFolder(&index, path);
            FolderIndexAddFile(&index, path, record, sizeof record);
        }
        size_t folders = index.folders.size() - 1;
        EXPECT_EQ(shape.nested ? 20000u : 20001u, folders);
        EXPECT_LE(index.lookups, 2 * (uint64_t)folders);
    }
}
