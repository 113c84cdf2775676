// The documents of the reference host kit's chunk library (QTVCH.dll) for a
// host that uses the kit's archive filters: open an archive as a document whose
// section 0 its filter fills, let the filter produce chunks, end the document.
// All __cdecl, exported by name. C (C99 and later) and C++.
#pragma once

#include <stdint.h>

#include "vovav/host_libs.h"

// Opens an archive as a document; 0 when it is not one the kit reads.
QTVCH_API uint32_t __cdecl CHKitOpenArchive(const char* path);
// Lets the filter make up to maxChunks more chunks; answers how many it made.
QTVCH_API uint32_t __cdecl CHKitProduce(uint32_t filter, uint32_t maxChunks);
// The HostHeader's fileType for the document.
QTVCH_API uint16_t __cdecl CHKitFileType(uint32_t filter);
// Ends the document.
QTVCH_API void __cdecl CHKitDestroyDocument(uint32_t filter);
