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

// A character typed in the list, as the list box's Unicode WM_CHAR gives it
// (one UTF-16 unit; a character beyond U+FFFF comes in two): it is taken as a
// whole character of the process's code page, whatever its length there, and
// the list box is not asked (it would only pass on the first two bytes of it
// with WM_CHARTOITEM). False for a control character, which the list box
// handles as before.
bool ListTypedCharacter(ArchiveDisplay* rec, WPARAM wParam);
