// Opening a file with the filter that reads its kind. Until the archive filters
// exist no file is recognised.
#include <windows.h>

#include "host/chunks/qtvch.h"

extern "C" uint32_t __cdecl CHKitOpenArchive(const char* path) {
    (void)path;
    return 0;
}
