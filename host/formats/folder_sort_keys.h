// The keys that put the folder tree's subfolders in name order, kept one after
// another as the folders arrive: ordering a folder's subfolders once the
// archive is read then only compares keys made earlier, a little at a time.
// Byte-level: the keys come from the system's comparison of names.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct FolderSortKeys {
    std::string bytes;           // every key, one after another
    std::vector<uint32_t> ends;  // by folder number: where its key ends in bytes
};

void FolderSortKeysClear(FolderSortKeys* keys);
// The key of the next folder (its number is the count of keys before it).
void FolderSortKeysAdd(FolderSortKeys* keys, const char* key, size_t size);
size_t FolderSortKeysCount(const FolderSortKeys* keys);
// Puts folders in the order of their keys, folders of equal keys in the order
// given; false, leaving them as they are, when that is their order already.
// Every folder must have a key.
bool FolderSortKeysOrder(const FolderSortKeys* keys, std::vector<uint32_t>* folders);
