// The meaning of the list box's keys.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

// The answer to the list box for a key; *openCaretEntry tells whether the
// caret entry is to be opened (Enter), which the caller does before answering.
int16_t ListKeyToItem(WPARAM wParam, LPARAM lParam, ArchiveDisplay* rec, bool* openCaretEntry);
