// Text of the process's ANSI code page drawn and measured through the Unicode
// calls. The ANSI drawing calls read bytes in the code page of the selected
// font's character set, which is not the process's code page when that is UTF-8
// or when the font's set differs; converting with the process's code page first
// shows every character as the host meant it.
#pragma once

#include <windows.h>

// As DrawTextA; length -1 draws up to the terminator.
int DrawAnsiText(HDC dc, const char* text, int length, RECT* rect, UINT flags);

// As GetTextExtentPoint32A.
BOOL AnsiTextExtent(HDC dc, const char* text, int length, SIZE* size);
