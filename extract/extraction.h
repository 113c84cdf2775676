// The extraction of one entry into a file through the host's filter.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

int16_t ExtractEntry(ArchiveDisplay* rec, uint16_t mode);
