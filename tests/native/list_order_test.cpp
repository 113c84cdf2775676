// The whole archive in a list's sort order: by name with the comparison given,
// by size (no size known first, sizes of 4 GiB and more by their whole value),
// by date and time; ties and the archive's own order as read.
#include <gtest/gtest.h>
#include <string.h>

#include "host/formats/archive_record.h"
#include "host/formats/list_order.h"
#include "tests/native/archive_fixture.h"
#include "vovav/protocol.h"

namespace {

struct File {
    const char* name;
    uint64_t size;  // SIZE_RESERVED: no size known
    uint16_t date, time;
};

int CompareBytes(const char* a, const char* b) { return strcmp(a, b); }

}  // namespace

TEST(ListOrder, EveryFileInTheListsOrderTiesAsRead) {
    const File files[] = {
        {"b.txt", 5, 0x5000, 0x0100}, {"a.txt", 5368709120ull, 0x4000, 0x0200}, {"c.txt", SIZE_RESERVED, 0x5000, 0x0000},
        {"a.txt", 0, 0x4000, 0x0100}, {"B.txt", 4294967294ull, 0x5000, 0x0100},
    };
    FolderIndex index;
    FolderIndexInit(&index);
    for (const File& f : files) {
        ArchiveEntry e;
        ResetEntry(&e);
        e.path = f.name;
        e.size = f.size == SIZE_RESERVED ? 0 : f.size;
        e.dosDate = f.date;
        e.dosTime = f.time;
        e.time = EntryTimeDos(f.date, f.time);
        RecordBuilder r;
        ComposeEntryRecord(e, fixture::TestEnvironment().codec, &r);
        if (f.size == SIZE_RESERVED) {
            // The reserved size as a filter writes it for a size it does not know.
            const uint8_t* data;
            uint32_t n;
            ASSERT_TRUE(RecordFieldBytes(r.bytes, r.length, ARCF_SIZE, &data, &n));
            memset((uint8_t*)data, 0xFF, n);
        }
        FolderIndexAddFile(&index, "", r.bytes, r.length);
    }
    const struct {
        uint32_t order;
        std::vector<uint32_t> files;
    } cases[] = {
        {SORT_NAME, {4, 1, 3, 0, 2}},
        {SORT_SIZE, {2, 3, 0, 4, 1}},
        {SORT_DATETIME, {3, 1, 2, 0, 4}},
        {SORT_INTERNAL, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.files, FilesInListOrder(&index, c.order, CompareBytes)) << c.order;
}
