// The kit's copy of an entry's record, found through the chunk that holds the
// entry, however the section's chunks are numbered.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/chunks/qtvch.h"
#include "host/formats/chunk_builder.h"
#include "tests/wine/host_bed.h"

namespace {

// The name in the kit's record of an entry, or "-" when the kit has none.
std::string KitName(HostBed& bed, int32_t entry) {
    uint8_t record[4096];
    uint32_t length = CHKitEntryRecord(bed.filter(), bed.section(), entry, record, sizeof record);
    if (length == 0) return "-";
    const uint8_t* name;
    uint32_t n;
    if (!RecordFieldBytes(record, length, ARCF_NAME, &name, &n)) return "?";
    return std::string((const char*)name, n).c_str();
}

std::vector<TestEntry> Named(const char* prefix, int count) {
    std::vector<TestEntry> entries;
    for (int i = 0; i < count; i++) entries.push_back({std::string(prefix) + std::to_string(i)});
    return entries;
}

}  // namespace

TEST(SectionStore, EntryRecordsWhateverTheChunkOrder) {
    struct Case {
        const char* what;
        std::vector<int16_t> firsts;  // each chunk's first entry; a chunk of 5 entries each
    } cases[] = {
        {"in order", {0, 5, 10, 15}},
        {"with gaps", {0, 10, 100, 3000}},
        {"out of order", {10, 0, 15, 5}},
    };
    for (const Case& c : cases) {
        HostBed bed;
        std::vector<int32_t> held;
        for (size_t k = 0; k < c.firsts.size(); k++) {
            bed.AddChunk(Named(("c" + std::to_string(k) + "-").c_str(), 5), c.firsts[k]);
            // A chunk without entries between them holds nothing to find.
            bed.AddRawChunk(std::vector<uint8_t>(4096, 0), 1, 0);
            for (int i = 0; i < 5; i++) held.push_back(c.firsts[k] + i);
        }
        for (size_t k = 0; k < c.firsts.size(); k++)
            for (int i = 0; i < 5; i++)
                EXPECT_EQ("c" + std::to_string(k) + "-" + std::to_string(i), KitName(bed, c.firsts[k] + i))
                    << c.what << ", entry " << c.firsts[k] + i;
        for (int32_t missing : {-1, 20, 4000, 32767, 32768, -40000})
            if (std::find(held.begin(), held.end(), missing) == held.end())
                EXPECT_EQ("-", KitName(bed, missing)) << c.what << ", entry " << missing;
    }
}
