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
