// Columns and layout of the list within the display window.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

uint32_t LayoutDisplay(ArchiveDisplay* rec, uint16_t width, uint16_t height);
uint32_t PlaceListBox(ArchiveDisplay* rec, uint16_t width, uint16_t height);
