// Scrolling the list against the host's scroll windows.
#pragma once

#include <windows.h>
#include <stdint.h>

// Turns scroll commands into clamped moves of the list, then reports the new position to the host.
struct ArchiveDisplay;

uint16_t LinesPerPage(ArchiveDisplay* rec);
// Set the range before reporting a position: it enables or disables the bar, and a disabled bar
// gets no position.
void SetVertRange(ArchiveDisplay* rec);
void SetHorzRange(ArchiveDisplay* rec);
void ReportVertPos(ArchiveDisplay* rec);
void ReportHorzPos(ArchiveDisplay* rec);
void ScrollVertTo(ArchiveDisplay* rec, int16_t line);
void PageVertUp(ArchiveDisplay* rec);
void PageVertDown(ArchiveDisplay* rec);
void ScrollHorzTo(ArchiveDisplay* rec, int16_t offset);
void RedrawCaretLine(ArchiveDisplay* rec);
void OnVertScroll(ArchiveDisplay* rec, WPARAM wParam, LPARAM lParam);
void OnHorzScroll(ArchiveDisplay* rec, WPARAM wParam, LPARAM lParam);
