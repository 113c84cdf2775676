// The host libraries that VOVAV.dll imports by name: the chunk library
// (QTVCH.dll), the localised-string library (QTVLO.dll) and the viewer library
// (QTVVW.dll). All are C calling convention with 32-bit arguments; handles are
// movable global memory handles. A library defines its QTVxx_BUILD when it is
// built itself, to export what it implements. Needs no windows.h. C (C99 and
// later) and C++.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#define VOVAV_EXTERN_C extern "C"
#else
#define VOVAV_EXTERN_C extern
#endif

#if defined(_WIN32)
#define VOVAV_IMPORT VOVAV_EXTERN_C __declspec(dllimport)
#define VOVAV_EXPORT VOVAV_EXTERN_C __declspec(dllexport)
#else
// The byte-level code built natively links plain functions in their place.
#define VOVAV_IMPORT VOVAV_EXTERN_C
#define VOVAV_EXPORT VOVAV_EXTERN_C
#ifndef __cdecl
#define __cdecl
#endif
#ifndef __stdcall
#define __stdcall
#endif
#endif

#if defined(QTVCH_BUILD)
#define QTVCH_API VOVAV_EXPORT
#else
#define QTVCH_API VOVAV_IMPORT
#endif
#if defined(QTVLO_BUILD)
#define QTVLO_API VOVAV_EXPORT
#else
#define QTVLO_API VOVAV_IMPORT
#endif
#if defined(QTVVW_BUILD)
#define QTVVW_API VOVAV_EXPORT
#else
#define QTVVW_API VOVAV_IMPORT
#endif

// --- Chunk library (QTVCH). filter and section are HostHeader's filterHandle and
// sectionNumber.

// Lends the section information block (120 bytes) until CHUnlockSectionInfo;
// null when there is none.
QTVCH_API void* __cdecl CHLockSectionInfo(uint32_t filter, uint32_t section);
QTVCH_API uint32_t __cdecl CHUnlockSectionInfo(uint32_t filter, uint32_t section);
// Called once at the open; the answer is not used.
QTVCH_API uint32_t __cdecl CHGetSecData(uint32_t filter, uint32_t section);
// The number of chunks of the section produced so far.
QTVCH_API uint32_t __cdecl CHTotalChunks(uint32_t section, uint32_t filter);
// The handle of one 4,096-byte chunk, or null.
QTVCH_API void* __cdecl CHGetChunk(uint32_t section, uint32_t chunk, uint32_t filter);
// The progress callback that the engine hands to CHDoFilterSpecial with its
// record; the callee pops its arguments. Answers non-zero to stop.
typedef uint32_t(__stdcall* ExtractProgressFn)(void* record, uint32_t percent);
// The filter's extraction of one entry. With a progress callback (arg2), its
// record (arg3) and a u16 result (arg4): writes the entry into the file of the
// ExtractRequest handle in request, result 0 on success, 2 for a damaged entry.
// Without a record: leaves the entry's storage name in the 256-byte buffer arg2.
QTVCH_API uint32_t __cdecl CHDoFilterSpecial(uint32_t request, uint32_t arg2, uint32_t arg3, uint32_t arg4,
                                              uint32_t arg5, uint32_t filter);

// --- Localised-string library (QTVLO): string number into dest, cut to fit and
// NUL-terminated within size bytes. Answers the length copied.
QTVLO_API uint32_t __cdecl LOGetString(uint32_t number, char* dest, uint32_t size, uint32_t zero);

// --- Viewer library (QTVVW): copies the OLE storage filterText of the document
// hostText into a compound file at outPath; non-zero when it was written.
QTVVW_API uint32_t __cdecl VWOLECopyStorageForArchive(uint32_t context, const char* hostText,
                                                      const char* filterText, const char* outPath);
