// Typing letters in the list moves the caret to the next entry whose name
// starts with them (WM_CHARTOITEM).
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

// Moves the caret (and the selection) to the line found, if any, and answers
// -2: the list box has nothing more to do. The character is the low 16 bits of wParam:
// one byte of the process's code page, or a lead byte and a trail byte.
int16_t ListCharToItem(ArchiveDisplay* rec, WPARAM wParam);
