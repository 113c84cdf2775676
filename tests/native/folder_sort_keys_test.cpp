// The keys of the folder tree's name order: folders put in the order of their
// keys byte by byte (a key that starts another first, keys holding zero and
// high bytes), equal keys in the order given, and folders in order already
// left as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/formats/folder_sort_keys.h"

TEST(FolderSortKeys, OrdersByKeyEqualKeysAsGivenAndSaysWhenNothingMoved) {
    const std::string keyOf[] = {"", "b", "ab", "a", "b", std::string("a\0", 2), "\xff", "a\x80", "ab"};
    FolderSortKeys keys;
    for (const std::string& k : keyOf) FolderSortKeysAdd(&keys, k.data(), k.size());
    ASSERT_EQ(FolderSortKeysCount(&keys), 9u);

    struct Case {
        std::vector<uint32_t> given, ordered;
        bool moved;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8}, {3, 5, 2, 8, 7, 1, 4, 6}, true},  // high bytes after "b"
        {{8, 4, 2, 1}, {8, 2, 4, 1}, true},  // equal keys: 8 before 2, 4 before 1, as given
        {{3, 5, 2, 8, 1, 4}, {3, 5, 2, 8, 1, 4}, false},
        {{0, 3}, {0, 3}, false},
        {{6}, {6}, false},
        {{}, {}, false},
    };
    for (Case& c : cases) {
        std::vector<uint32_t> folders = c.given;
        EXPECT_EQ(FolderSortKeysOrder(&keys, &folders), c.moved);
        EXPECT_EQ(folders, c.ordered);
    }

    FolderSortKeysClear(&keys);
    EXPECT_EQ(FolderSortKeysCount(&keys), 0u);
}
