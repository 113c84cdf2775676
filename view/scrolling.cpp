// Not built yet: these operations do nothing until their part of the engine lands.
#include <windows.h>

#include "engine/operations.h"

uint16_t LinesPerPage(ArchiveDisplay*) { return 0; }
void SetVertRange(ArchiveDisplay*) {}
void SetHorzRange(ArchiveDisplay*) {}
void ReportVertPos(ArchiveDisplay*) {}
void ReportHorzPos(ArchiveDisplay*) {}
void ScrollVertTo(ArchiveDisplay*, int16_t) {}
void PageVertUp(ArchiveDisplay*) {}
void PageVertDown(ArchiveDisplay*) {}
void ScrollHorzTo(ArchiveDisplay*, int16_t) {}
void RedrawCaretLine(ArchiveDisplay*) {}
void OnVertScroll(ArchiveDisplay*, WPARAM, LPARAM) {}
void OnHorzScroll(ArchiveDisplay*, WPARAM, LPARAM) {}
