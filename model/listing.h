// Incremental listing: the entries of each chunk into the list box as chunks arrive.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

void ListChunk(ArchiveDisplay* rec, int16_t chunk);
void UpdateVertEnable(ArchiveDisplay* rec);
uint32_t AddNewChunks(ArchiveDisplay* rec);
