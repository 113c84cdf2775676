// Incremental listing: the entries of each chunk into the list box as chunks arrive.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

void ListChunk(ArchiveDisplay* rec, int16_t chunk);
void UpdateVertEnable(ArchiveDisplay* rec);
// Lists the chunks that arrived since the last call; 1 once the section is
// complete. The view's scrolling follows the new lines after it (the engine's
// DEM_NEWDATA).
uint32_t AddNewChunks(ArchiveDisplay* rec);
