// The life of a view: the open, the list box it creates and the close.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

void OpenDisplay(ArchiveDisplay* rec);
int32_t CreateListWindow(HWND displayWindow, ArchiveDisplay* rec);
int32_t CloseDisplay(ArchiveDisplay* rec);
