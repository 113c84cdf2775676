// The host viewer's libraries as the engine imports them, by name, with the C
// calling convention and 32-bit arguments. Every call of the engine into the
// chunk, string and viewer libraries goes through these declarations.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define HOSTLIB_API extern "C" __declspec(dllimport)
#else
#define HOSTLIB_API extern "C"
#ifndef __cdecl
#define __cdecl
#endif
#endif

// Chunk library (QTVCH). Handles are movable global memory handles.
HOSTLIB_API void* __cdecl CHLockSectionInfo(uint32_t filter, uint32_t section);
HOSTLIB_API uint32_t __cdecl CHUnlockSectionInfo(uint32_t filter, uint32_t section);
HOSTLIB_API uint32_t __cdecl CHGetSecData(uint32_t filter, uint32_t section);
HOSTLIB_API uint32_t __cdecl CHTotalChunks(uint32_t section, uint32_t filter);
HOSTLIB_API void* __cdecl CHGetChunk(uint32_t section, uint32_t chunk, uint32_t filter);
HOSTLIB_API uint32_t __cdecl CHDoFilterSpecial(uint32_t request, uint32_t arg2, uint32_t arg3,
                                                uint32_t arg4, uint32_t arg5, uint32_t filter);

// Localised-string library (QTVLO): a NUL-terminated text of at most size bytes.
HOSTLIB_API uint32_t __cdecl LOGetString(uint32_t number, char* dest, uint32_t size, uint32_t zero);

// Viewer library (QTVVW): non-zero when the storage was written to outPath.
HOSTLIB_API uint32_t __cdecl VWOLECopyStorageForArchive(uint32_t context, const char* hostText,
                                                         const char* filterText, const char* outPath);
