// One folder's files, or one numbered part of them, laid out as a section of
// their own from the folder index: the records the index holds are numbered
// from 0 again, and the section grows while the filter adds to the index.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/formats/archive_listing.h"
#include "host/formats/folder_index.h"

// The folder of a section that takes every file of the archive, in the order
// the filter read them: the whole flat list, in numbered parts.
enum : int32_t { FOLDER_ALL_FILES = -2 };

struct FolderSection {
    const FolderIndex* index;
    int32_t folder;
    uint32_t part;     // 0 for the first
    uint32_t scanned;  // archive entries looked at so far
    uint32_t met;      // of those, the folder's files
    std::string key;   // when not empty: the files whose path holds it (SearchKey), in any folder
    std::vector<uint32_t> chosen;  // with listsChosen: the archive entries to list, in this order
    bool listsChosen;
    std::vector<uint32_t> entries;  // archive entry number of each listed entry
    ListingWriter writer;
    bool finished;     // the last chunk is out
};

void FolderSectionOpen(FolderSection* f, const FolderIndex* index, int32_t folder, uint32_t part, ChunkEmitFn emit,
                       void* emitContext);
// The files of every folder whose path holds a text (see entry_search.h), or
// one numbered part of them, as a folder of their own.
void FolderSectionOpenSearch(FolderSection* f, const FolderIndex* index, const std::string& text, uint32_t part,
                             ChunkEmitFn emit, void* emitContext);
// The given archive entries (at most one list of them), in the order given,
// as a folder of their own; the index must hold every one already.
void FolderSectionOpenChosen(FolderSection* f, const FolderIndex* index, std::vector<uint32_t> entries,
                             ChunkEmitFn emit, void* emitContext);
// Lays out the part's files that the index has gained since the last step,
// until maxChunks chunks more have been emitted; answers how many were.
// Once the index is final (listingDone) and every file is laid out, the
// partly filled last chunk goes out and the section is finished.
uint32_t FolderSectionStep(FolderSection* f, uint32_t maxChunks, bool listingDone);
// The archive entry number of an entry of the section; false for one not listed.
bool FolderSectionEntry(const FolderSection* f, int32_t entry, uint32_t* archiveEntry);
