// Archive names as plain relative paths: empty and "." components dropped,
// ".." taken back, never above the root; a path thousands of components long
// comes out whole.
#include <gtest/gtest.h>

#include <string>

#include "host/formats/link_paths.h"

TEST(NormalizeArchivePath, ComponentsKeptDroppedOrTakenBack) {
    const struct {
        std::string path;
        bool inside;
        std::string normalized;
    } rows[] = {
        {"a/b.txt", true, "a/b.txt"},
        {"..x/.y/z./...", true, "..x/.y/z./..."},
        {"a/b/", true, "a/b"},
        {"a/.", true, "a"},
        {"a/..", true, ""},
        {"/a//b/", true, "a/b"},
        {"./a/./b/.", true, "a/b"},
        {"a/../b", true, "b"},
        {"a/b/../../c/..x/.y", true, "c/..x/.y"},
        {"a/bc/..", true, "a"},
        {"a\\b/c", true, "a\\b/c"},  // only '/' separates here
        {"", true, ""},
        {"/", true, ""},
        {"..", false, ""},
        {"a/../../b", false, ""},
        {"./../a", false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::string out = "left over";
        EXPECT_EQ(row.inside, NormalizeArchivePath(row.path, &out));
        if (row.inside) EXPECT_EQ(row.normalized, out);
    }
    std::string deep, expected;
    for (int i = 0; i < 20000; i++) {
        deep += "d/./";
        expected += expected.empty() ? "d" : "/d";
    }
    std::string out;
    ASSERT_TRUE(NormalizeArchivePath(deep + "x/..", &out));
    EXPECT_EQ(expected, out);
}

namespace {

LinkedFile FileAt(int64_t header) { return LinkedFile{header, 1, 0, EntryTimeNone()}; }

}  // namespace

// The table walks each path from where the one before left off: whatever the
// order, each path finds what was set at it, and only that.
TEST(LinkTable, EachPathFindsItsOwnFile) {
    const std::vector<std::string> paths = {"a/b/c", "a/bc", "a/b/cd", "a/b/c/d", "x", "a/b\\c", "a/b/c/d/e", "ab/c"};
    LinkTable table;
    LinkTableInit(&table);
    for (size_t i = 0; i < paths.size(); i++) LinkTableSetFile(&table, paths[i], FileAt((int64_t)i));
    LinkTableSetFile(&table, "a/bc", FileAt(100));  // set again: the later one holds
    for (size_t i = 0; i < paths.size(); i++) {
        SCOPED_TRACE(paths[i]);
        const LinkedFile* found = LinkTableFile(table, paths[i]);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(paths[i] == "a/bc" ? 100 : (int64_t)i, found->dataHeader);
    }
    for (const char* none : {"a", "a/b", "a/b/c/d/e/f", "b", "", "ab"}) EXPECT_EQ(nullptr, LinkTableFile(table, none)) << none;
    // One node for each component of each path, and the root.
    EXPECT_EQ(12u, table.nodes.size());
}

// Symbolic links resolve by the names the table holds; a name it lacks may
// still be climbed out of with "..", but never above the root.
TEST(ResolveSymlink, ThroughNamesTheTableLacks) {
    LinkTable table;
    LinkTableInit(&table);
    LinkTableSetFile(&table, "t.txt", FileAt(1));
    LinkTableSetFile(&table, "sub/d.txt", FileAt(2));
    LinkTableSetSymlink(&table, "dir/up", "../t.txt");
    LinkTableSetSymlink(&table, "dir/self", "self");
    LinkTableSetSymlink(&table, "tosub", "sub");
    const struct {
        const char* link;
        const char* target;
        LinkResolution result;
        int64_t header;
    } rows[] = {
        {"l", "t.txt", LINK_RESOLVED, 1},
        {"l", "nothere/../t.txt", LINK_RESOLVED, 1},
        {"a/b/l", "../../sub/./d.txt", LINK_RESOLVED, 2},
        {"l", "dir/up", LINK_RESOLVED, 1},
        {"sub/l", "../dir/up/../sub/d.txt", LINK_RESOLVED, 2},  // up stands for t.txt, and ".." leaves it
        {"l", "nothere/../../t.txt", LINK_OUTSIDE, 0},
        {"a/l", "../../t.txt", LINK_OUTSIDE, 0},
        {"l", "/t.txt", LINK_OUTSIDE, 0},
        {"l", "sub", LINK_DANGLING, 0},
        {"l", "sub/d.txt/..", LINK_DANGLING, 0},
        {"l", "", LINK_DANGLING, 0},
        {"l", "dir/self", LINK_LOOP, 0},
        // From the link's own directory, and through a link on the way there.
        {"sub/l", "d.txt", LINK_RESOLVED, 2},
        {"sub/l", "../sub/d.txt/../d.txt", LINK_RESOLVED, 2},
        {"tosub/l", "d.txt", LINK_RESOLVED, 2},
        {"tosub/deeper/l", "../d.txt", LINK_RESOLVED, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.link) + " -> " + row.target);
        LinkedFile f = FileAt(0);
        EXPECT_EQ(row.result, ResolveSymlink(table, row.link, row.target, &f));
        EXPECT_EQ(row.header, f.dataHeader);
    }
}
