// Not built yet: these operations do nothing until their part of the engine lands.
#include <windows.h>

#include "engine/operations.h"

int16_t ListKeyToItem(WPARAM, LPARAM, ArchiveDisplay*) { return -1; }
