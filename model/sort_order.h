// The sort orders: the list box's comparisons and the re-sort of the whole list.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

int16_t CompareEntries(ArchiveDisplay* rec, const COMPAREITEMSTRUCT* compare);
uint32_t ResortList(ArchiveDisplay* rec);
