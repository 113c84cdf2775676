// Storage names and paths between the ANSI code page and the wide strings of
// the structured-storage API, converted the same way by the chunk library's
// filter (which lists the names) and the viewer library (which looks them up).
#pragma once

#include <stddef.h>

#include <string>

enum : size_t { STORAGE_NAME_MAX = 255 };  // bytes of a storage name handed out, without the NUL

// An ANSI text (a path, a name) as a wide string; empty when it cannot convert.
std::wstring WideFromAnsi(const char* text);

// A storage name in the ANSI code page without best-fit look-alikes, cut to
// whole characters within STORAGE_NAME_MAX bytes.
std::string AnsiStorageName(const wchar_t* name);
