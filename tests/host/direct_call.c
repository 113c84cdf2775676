/* A host that links the engine's import library instead of asking for DEProc
   with GetProcAddress: it declares the export as the README gives it and asks
   the sizes of the record. Usage: direct_call. Exit status 0 when the header
   is the protocol's 224 bytes and the record larger. */
#include <windows.h>

#include "vovav/vovav.h"

__declspec(dllimport) LRESULT __stdcall DEProc(UINT msg, WPARAM wParam, LPARAM lParam, void* record);

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    LRESULT header = DEProc(DEM_GETINFO, GETINFO_HEADER_SIZE, 0, NULL);
    LRESULT record = DEProc(DEM_GETINFO, GETINFO_RECORD_SIZE, 0, NULL);
    return header == HOST_HEADER_SIZE && record > header ? 0 : 1;
}
