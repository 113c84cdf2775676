// Measuring the list's columns in its fonts when a view opens.
#pragma once

#include <windows.h>

struct ArchiveDisplay;

// Fills the view's column layout from the extents, in the view's fonts on dc,
// of the values each column can hold. Needs the fonts, the character widths
// and the international settings.
void MeasureColumns(ArchiveDisplay* rec, HDC dc);
