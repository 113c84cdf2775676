// Not built yet: these operations do nothing until their part of the engine lands.
#include <windows.h>

#include "engine/operations.h"

uint16_t SetPrintRange(ArchiveDisplay*, uint8_t*) { return 1; }
uint16_t SetPrintFlag(ArchiveDisplay*, uint8_t* host) { *(uint32_t*)(host + 0x48) = 1; return 1; }
uint16_t PrintPage(ArchiveDisplay*, uint8_t*) { return 0; }
