// The meaning of the list box's keys.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

int16_t ListKeyToItem(WPARAM wParam, LPARAM lParam, ArchiveDisplay* rec);
