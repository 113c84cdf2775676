// The host kit's viewer library. Copying an OLE storage is not supported yet:
// every copy reports failure.
#include <stdint.h>

extern "C" __declspec(dllexport) uint32_t __cdecl VWOLECopyStorageForArchive(uint32_t context, const char* hostText,
                                                                             const char* filterText,
                                                                             const char* outPath) {
    (void)context; (void)hostText; (void)filterText; (void)outPath;
    return 0;
}
