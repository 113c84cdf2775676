// The sort orders: the list box's comparisons and the re-sort of the whole list.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

int16_t CompareEntries(ArchiveDisplay* rec, const COMPAREITEMSTRUCT* compare);
// Refills the list in the host's sort order (OPT_ARCSORT); the view's
// scrolling and the focus follow after it (the engine's DEM_OPTIONCHANGED).
uint32_t ResortList(ArchiveDisplay* rec);
