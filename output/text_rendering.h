// The selected entries as text for the clipboard.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

uint16_t RenderText(ArchiveDisplay* rec, uint8_t* textRequest);
// Stores the text block's handle, or 0 when nothing is rendered.
void RenderSelection(ArchiveDisplay* rec, HGLOBAL* handle);
// The line of the entry curEntry into line (ENTRY_LINE_MAX bytes); its length.
uint32_t RenderEntryLine(ArchiveDisplay* rec, char* line);
