// The save and open commands.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

uint16_t SaveAll(ArchiveDisplay* rec);
void SaveSelection(ArchiveDisplay* rec);
void OpenEntry(ArchiveDisplay* rec);
uint16_t ChooseTargetDir(ArchiveDisplay* rec);
