#include "host/formats/folder_sort_keys.h"

#include <string.h>

#include <algorithm>

namespace {

// Byte order of two keys, a key that is the start of the other first.
int CompareKeys(const FolderSortKeys* keys, uint32_t a, uint32_t b) {
    uint32_t aStart = a ? keys->ends[a - 1] : 0, bStart = b ? keys->ends[b - 1] : 0;
    size_t aSize = keys->ends[a] - aStart, bSize = keys->ends[b] - bStart;
    int c = memcmp(keys->bytes.data() + aStart, keys->bytes.data() + bStart, std::min(aSize, bSize));
    if (c != 0) return c;
    return aSize < bSize ? -1 : aSize > bSize ? 1 : 0;
}

}  // namespace

void FolderSortKeysClear(FolderSortKeys* keys) {
    keys->bytes.clear();
    keys->ends.clear();
}

void FolderSortKeysAdd(FolderSortKeys* keys, const char* key, size_t size) {
    keys->bytes.append(key, size);
    keys->ends.push_back((uint32_t)keys->bytes.size());
}

size_t FolderSortKeysCount(const FolderSortKeys* keys) { return keys->ends.size(); }

bool FolderSortKeysOrder(const FolderSortKeys* keys, std::vector<uint32_t>* folders) {
    auto before = [&](uint32_t a, uint32_t b) { return CompareKeys(keys, a, b) < 0; };
    // Archives mostly list their folders in name order already: one pass tells.
    if (std::is_sorted(folders->begin(), folders->end(), before)) return false;
    std::stable_sort(folders->begin(), folders->end(), before);
    return true;
}
