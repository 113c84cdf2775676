// Not built yet: these operations do nothing until their part of the engine lands.
#include <windows.h>

#include "engine/operations.h"

uint16_t SaveAll(ArchiveDisplay*) { return 0; }
void SaveSelection(ArchiveDisplay*) {}
void OpenEntry(ArchiveDisplay*) {}
uint16_t ChooseTargetDir(ArchiveDisplay*) { return 0; }
