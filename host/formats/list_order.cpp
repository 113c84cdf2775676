#include "host/formats/list_order.h"

#include <algorithm>
#include <string>

#include "host/formats/chunk_builder.h"
#include "vovav/protocol.h"

namespace {

// The bytes of a field, empty when the record has none.
std::string FieldOf(const uint8_t* record, uint32_t length, uint8_t tag) {
    const uint8_t* data;
    uint32_t n;
    if (!RecordFieldBytes(record, length, tag, &data, &n)) return std::string();
    return std::string((const char*)data, n);
}

uint32_t NumberOf(const uint8_t* record, uint32_t length, uint8_t tag) {
    std::string bytes = FieldOf(record, length, tag);
    uint32_t value = 0;
    for (size_t i = 0; i < bytes.size() && i < 4; i++) value |= (uint32_t)(uint8_t)bytes[i] << (8 * i);
    return value;
}

// What the list sorts by, read as it reads the record: the name up to its
// first 0 byte and at most 255 bytes; the size one more than the whole size
// (ARCF_SIZE64 where there is one), 0 for the reserved size; the date above
// the time.
struct Keys {
    std::string name;
    uint64_t size;
    uint32_t dateTime;
};

Keys KeysOf(const uint8_t* record, uint32_t length, uint32_t order) {
    Keys k = {std::string(), 0, 0};
    if (order == SORT_NAME) {
        k.name = FieldOf(record, length, ARCF_NAME);
        k.name = k.name.substr(0, k.name.find('\0'));
        if (k.name.size() > 255) k.name.resize(255);
    } else if (order == SORT_SIZE) {
        uint32_t stored = NumberOf(record, length, ARCF_SIZE);
        uint64_t whole = stored;
        std::string wide = FieldOf(record, length, ARCF_SIZE64);
        if (!wide.empty()) {
            whole = 0;
            for (size_t i = 0; i < wide.size() && i < 8; i++) whole |= (uint64_t)(uint8_t)wide[i] << (8 * i);
        }
        k.size = stored == SIZE_RESERVED ? 0 : whole + 1;
    } else if (order == SORT_DATETIME) {
        k.dateTime = (NumberOf(record, length, ARCF_DATE) & 0xFFFF) << 16 | (NumberOf(record, length, ARCF_TIME) & 0xFFFF);
    }
    return k;
}

}  // namespace

std::vector<uint32_t> FilesInListOrder(const FolderIndex* index, uint32_t order, NameCompareFn compareNames) {
    const uint32_t n = FolderIndexEntries(index);
    std::vector<uint32_t> files(n);
    for (uint32_t i = 0; i < n; i++) files[i] = i;
    if (order != SORT_NAME && order != SORT_SIZE && order != SORT_DATETIME) return files;
    std::vector<Keys> keys(n);
    for (uint32_t i = 0; i < n; i++) {
        const uint8_t* record;
        uint32_t length;
        if (FolderIndexRecord(index, i, &record, &length)) keys[i] = KeysOf(record, length, order);
    }
    std::stable_sort(files.begin(), files.end(), [&](uint32_t a, uint32_t b) {
        const Keys &x = keys[a], &y = keys[b];
        if (order == SORT_NAME) return compareNames(x.name.c_str(), y.name.c_str()) < 0;
        if (order == SORT_SIZE) return x.size < y.size;
        return x.dateTime < y.dateTime;
    });
    return files;
}
