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
