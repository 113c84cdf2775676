// The archive's folders, as its entries' paths imply them, and every file
// entry's record, kept as the filter reads them: one folder's files can then be
// laid out as a section of their own at any time, without reading the archive
// again, whatever the number of entries in the archive.
//
// The memory it takes is proportional to the archive's directory whatever its
// shape: a folder keeps only its own name, and is found by its parent and that
// name, so a path thousands of folders deep costs each folder once.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

enum : int32_t { FOLDER_ROOT = 0, FOLDER_NONE = -1 };

struct IndexedFolder {
    int32_t parent;       // FOLDER_NONE for the root; always a folder met before
    uint32_t nameAt;      // where its name starts in the index's names
    uint32_t nameLength;  // the last component of its path; empty for the root
    uint32_t files;       // file entries directly inside it
    uint32_t subfolders;  // folders directly inside it
    uint32_t allFiles;    // file entries inside it and in every folder below it
    uint32_t firstFile;   // archive entry numbers of its first and last file
    uint32_t lastFile;    // so far; FOLDER_NO_FILE while it has none
};

enum : uint32_t { FOLDER_NO_FILE = 0xFFFFFFFFu };

struct FolderIndex {
    std::vector<IndexedFolder> folders;  // the root first, then as met
    std::string names;                   // every folder's name, one after another
    // Folders by parent and name: an open-addressed table of folder numbers,
    // FOLDER_NONE for a free slot, never more than half full.
    std::vector<int32_t> slots;
    // The directory text the last entry came with, and its folder: most entries
    // share their directory, or the start of it, with the one before.
    std::string lastDirectory;
    int32_t lastFolder;
    // Components looked up by parent and name so far, for the measurement of
    // the index's work per entry.
    uint64_t lookups;
    // By archive entry number (files only, in the order the filter read them):
    // the entry's folder and where its record starts in the blocks.
    std::vector<int32_t> entryFolder;
    std::vector<uint32_t> entryRecord;
    std::vector<std::vector<uint8_t>> blocks;  // records, each behind its 16-bit length
    // Of each folder shown in more than one part: the archive entry numbers
    // where its parts meet, the last of one part and the first of the next.
    std::vector<std::pair<int32_t, std::vector<uint32_t>>> partEdges;
};

void FolderIndexInit(FolderIndex* index);
void FolderIndexClear(FolderIndex* index);

// The folder of a directory path in the system's code page, made with the
// folders above it when new: '/' and '\' separate; empty and "." components
// are dropped.
int32_t FolderIndexFolder(FolderIndex* index, const std::string& directory);
// Adds a file entry of the given directory with its record; answers its
// archive entry number.
uint32_t FolderIndexAddFile(FolderIndex* index, const std::string& directory, const uint8_t* record,
                            uint32_t length);

uint32_t FolderIndexEntries(const FolderIndex* index);
// The record of an archive entry; false for a number not indexed.
bool FolderIndexRecord(const FolderIndex* index, uint32_t entry, const uint8_t** record, uint32_t* length);
// A folder's own name; empty for the root.
std::string FolderIndexName(const FolderIndex* index, int32_t folder);
// The first and last archive entry of a part (from 0) of a folder's files, so
// far; false when the part holds none yet.
bool FolderIndexPartEntries(const FolderIndex* index, int32_t folder, uint32_t part, uint32_t* first,
                            uint32_t* last);
// An entry's name as its record holds it; empty when it has none.
std::string FolderIndexEntryName(const FolderIndex* index, uint32_t entry);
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
