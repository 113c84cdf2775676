// The host kit's localised-string library.
#pragma once

#include <stdint.h>

#if defined(QTVLO_BUILD)
#define QTVLO_API extern "C" __declspec(dllexport)
#else
#define QTVLO_API extern "C" __declspec(dllimport)
#endif

// Copies string `number` into dest, cut to fit and always NUL-terminated within
// size bytes (an unknown number gives the empty text). Answers the length copied.
QTVLO_API uint32_t __cdecl LOGetString(uint32_t number, char* dest, uint32_t size, uint32_t zero);
