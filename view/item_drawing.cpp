// Not built yet: these operations do nothing until their part of the engine lands.
#include <windows.h>

#include "engine/operations.h"

void MeasureListItem(ArchiveDisplay*, MEASUREITEMSTRUCT*) {}
void DrawListItem(ArchiveDisplay*, const DRAWITEMSTRUCT*) {}
