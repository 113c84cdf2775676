// The buffer of selected list positions.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

// Makes selectionBuf hold count positions of 32 bits: when selectionCap is below
// 4 x count bytes, reallocates it (movable, zero-filled) to 4 x count + 4 bytes
// and sets selectionCap = 4 x count. Answers 0 when it cannot: no block, the
// reallocation failed, or a running command holds the block locked (its
// address must not move under it).
uint16_t GrowSelection(ArchiveDisplay* rec, uint32_t count);

// Fills selectionBuf with the list box's selected positions, in list order, and
// answers it locked, *count holding how many the list box filled in; the caller
// unlocks selectionBuf. Null, with *count 0, when nothing is selected or the
// buffer cannot take the selection.
uint32_t* LockSelectedPositions(ArchiveDisplay* rec, uint16_t* count);
