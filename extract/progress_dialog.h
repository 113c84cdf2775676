// The progress dialog of an extraction, with its Cancel button and the
// progress callback handed to the filter.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

uint16_t CreateProgressDialog(ArchiveDisplay* rec);
void DestroyProgressDialog(ArchiveDisplay* rec);
int16_t ShowExtractName(ArchiveDisplay* rec);
uint32_t __stdcall ExtractProgress(ArchiveDisplay* rec, uint32_t percent);
void CenterDialog(HWND window);

// The dialog's own message: wParam the percentage to show.
enum : uint32_t { PDM_SETPERCENT = 0x465 };
