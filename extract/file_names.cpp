// Not built yet: these operations do nothing until their part of the engine lands.
#include <windows.h>

#include "engine/operations.h"

void AdjustFileName(char*) {}
uint32_t MakeTempPath(ArchiveDisplay*, char*) { return 0; }
int32_t BuildTargetPath(ArchiveDisplay*, char*, uint16_t, const EntryRange&, char*, uint32_t) { return -1; }
int32_t ShowMessage(ArchiveDisplay*, uint32_t, const char*, uint16_t) { return 0; }
