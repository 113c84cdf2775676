// Not built yet: these operations do nothing until their part of the engine lands.
#include <windows.h>

#include "engine/operations.h"

uint16_t CreateProgressDialog(ArchiveDisplay*) { return 0; }
void DestroyProgressDialog(ArchiveDisplay* rec) { rec->busy = 0; rec->cancelRequested = 0; }
int16_t ShowExtractName(ArchiveDisplay*) { return -1; }
uint32_t __stdcall ExtractProgress(ArchiveDisplay* rec, uint32_t) { return rec->cancelRequested == 1; }
void CenterDialog(HWND) {}
