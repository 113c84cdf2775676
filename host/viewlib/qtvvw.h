// The viewer library's own interface for hosts of the kit, beside what the
// engine imports from it (vovav/host_libs.h).
#pragma once

#include <stdint.h>

#include "vovav/host_libs.h"

// The storages VWOLECopyStorageForArchive has copied whole in this process (a
// host's scripted run tells from it where a save of storages stopped).
QTVVW_API uint32_t __cdecl VWKitStorageCopies(void);
