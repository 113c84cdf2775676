// The arithmetic of a printed page: where each text of an entry starts, how
// far an entry reaches down, and how a print range steps through the selected
// list positions. Byte-level: no system call.
#pragma once

#include <stdint.h>

#include "vovav/print_columns.h"

// The step from one printed line to the next: H + E.
int32_t PrintLineStep(const PrintMetrics& m);

// Where an entry's lines start: the low 16 bits of the caller's position,
// with their sign.
int32_t PagePosition(int32_t y);

// The lowest point an entry's drawing reaches when it starts at top: line 1
// (firstHeight high: one line's H, or more where a text wrapped in its
// column), the path line if any, then the free text of the measured height if
// any.
int32_t EntryBlockBottom(int32_t top, const PrintMetrics& m, int32_t firstHeight, bool hasPath, bool hasText,
                         int32_t textHeight);

// The smallest and largest of the selected positions, starting from
// first = entryCount and last = 0.
void SelectionBounds(const uint32_t* positions, uint32_t count, uint16_t entryCount, uint16_t* first,
                     uint16_t* last);

// The next position after current that is selected, or last when none lies
// before it (last itself is always reached).
uint16_t NextSelectedPosition(const uint32_t* positions, uint32_t count, uint16_t current, uint16_t last);
