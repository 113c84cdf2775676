// Not built yet: these operations do nothing until their part of the engine lands.
#include <windows.h>

#include "engine/operations.h"

uint16_t RenderText(ArchiveDisplay*, uint8_t* request) { *(uint32_t*)(request + 8) = 0; return 0; }
