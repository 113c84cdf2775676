// The progress dialog of an extraction, with its Cancel button and the
// progress callback handed to the filter.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

uint16_t CreateProgressDialog(ArchiveDisplay* rec);
// Ends the command's dialog: hidden at once, destroyed at the next command's
// start or a view's close (DestroyRetiredProgressDialog), so that a window
// manager's late request to focus it still reaches a window.
void DestroyProgressDialog(ArchiveDisplay* rec);
void DestroyRetiredProgressDialog();
int16_t ShowExtractName(ArchiveDisplay* rec);
uint32_t __stdcall ExtractProgress(ArchiveDisplay* rec, uint32_t percent);
void CenterDialog(HWND window);

// The dialog's own message: wParam the percentage to show.
enum : uint32_t { PDM_SETPERCENT = 0x465 };
