// The archive's folders, as its entries' paths imply them, and every file
// entry's record, kept as the filter reads them: one folder's files can then be
// laid out as a section of their own at any time, without reading the archive
// again, whatever the number of entries in the archive.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <unordered_map>
#include <vector>

enum : int32_t { FOLDER_ROOT = 0, FOLDER_NONE = -1 };

struct IndexedFolder {
    int32_t parent;       // FOLDER_NONE for the root
    std::string name;     // the last component of its path; empty for the root
    uint32_t files;       // file entries directly inside it
    uint32_t subfolders;  // folders directly inside it
};

struct FolderIndex {
    std::vector<IndexedFolder> folders;             // the root first, then as met
    std::unordered_map<std::string, int32_t> byPath;  // "a/b" to its folder
    // By archive entry number (files only, in the order the filter read them):
    // the entry's folder and where its record starts in the blocks.
    std::vector<int32_t> entryFolder;
    std::vector<uint32_t> entryRecord;
    std::vector<std::vector<uint8_t>> blocks;  // records, each behind its 16-bit length
};

void FolderIndexInit(FolderIndex* index);
void FolderIndexClear(FolderIndex* index);

// Splits a path in the system's code page into its folder components: '/' and
// '\' separate; empty and "." components are dropped.
std::vector<std::string> FolderComponents(const std::string& path);

// The folder of a directory path, made with the folders above it when new.
int32_t FolderIndexFolder(FolderIndex* index, const std::string& directory);
// Adds a file entry of the given directory with its record; answers its
// archive entry number.
uint32_t FolderIndexAddFile(FolderIndex* index, const std::string& directory, const uint8_t* record,
                            uint32_t length);

uint32_t FolderIndexEntries(const FolderIndex* index);
// The record of an archive entry; false for a number not indexed.
bool FolderIndexRecord(const FolderIndex* index, uint32_t entry, const uint8_t** record, uint32_t* length);
// "a/b" for a folder, "" for the root.
std::string FolderIndexPath(const FolderIndex* index, int32_t folder);
// The folder of a path written either way ("a/b", "/a/b/", "a\b"); FOLDER_NONE
// when the archive has none.
int32_t FolderIndexFind(const FolderIndex* index, const std::string& path);
// The memory the index holds, for the measurement of its cost per entry.
size_t FolderIndexBytes(const FolderIndex* index);

// How many numbered parts a folder of this many files is shown in: a part
// holds at most the entries of one list.
uint32_t FolderParts(uint32_t files);
