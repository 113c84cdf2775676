// Output and temporary file names, and the engine's message boxes.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "model/entry_record.h"

struct ArchiveDisplay;

void AdjustFileName(char* name);
uint32_t MakeTempPath(ArchiveDisplay* rec, char* out);
int32_t BuildTargetPath(ArchiveDisplay* rec, char* name, uint16_t mode, const EntryRange& range,
                        char* pathBuffer, uint32_t storageCopy);
int32_t ShowMessage(ArchiveDisplay* rec, uint32_t textNumber, const char* appended, uint16_t flags);
