// Measuring and drawing the list's lines.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

void MeasureListItem(ArchiveDisplay* rec, MEASUREITEMSTRUCT* measure);
void DrawListItem(ArchiveDisplay* rec, const DRAWITEMSTRUCT* draw);
