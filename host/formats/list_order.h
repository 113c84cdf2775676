// The files of an archive in the order a list is sorted by, over the whole
// archive where one list holds at most 32,767 of them: split into lists in
// this order, each list's files all come before the next list's. By name
// (with the caller's comparison, the one the system sorts the list with), by
// size (no size known first) or by date and time; ties, and any other
// order, in the archive's order. Byte-level: no system call.
#pragma once

#include <stdint.h>

#include <vector>

#include "host/formats/folder_index.h"

// Compares two names as the list does: below, equal or above 0.
typedef int (*NameCompareFn)(const char* a, const char* b);

// The index's archive entries (0 ... FolderIndexEntries - 1) in the order
// (SORT_NAME, SORT_SIZE or SORT_DATETIME, ascending).
std::vector<uint32_t> FilesInListOrder(const FolderIndex* index, uint32_t order, NameCompareFn compareNames);
