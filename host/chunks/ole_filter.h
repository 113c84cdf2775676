// The compound-file filter: the sub-storages of a structured-storage file's
// root listed as the entries of a document's archive section.
#pragma once

#include <stdint.h>

#include "host/chunks/qtvch.h"

// Opens the file as a document of file type 1805 when it is a compound file;
// 0 when it is not one or cannot be opened. The listing is produced a bounded
// number of chunks at a time by CHKitProduce; the storage name of an entry is
// what the second form of CHDoFilterSpecial leaves.
QTVCH_API uint32_t __cdecl OpenOleDocument(const char* path);
