// Not built yet: these operations do nothing until their part of the engine lands.
#include <windows.h>

#include "engine/operations.h"

uint32_t LayoutDisplay(ArchiveDisplay*, uint16_t, uint16_t) { return 0; }
uint32_t PlaceListBox(ArchiveDisplay*, uint16_t, uint16_t) { return 0; }
