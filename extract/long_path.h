// The file calls of a save, for paths of any length: a path of the process's
// code page is handed to the system's wide calls, and one longer than the
// system's usual limit in its long-path form ("\\?\C:\...", "\\?\UNC\server\...").
// The save's paths are full paths whose every component the output plan has
// made a real name (no "." or "..", no trailing dots or spaces), which that
// form takes as they are.
#pragma once

#include <windows.h>

HANDLE CreateFileAnyLength(const char* path, DWORD disposition);
DWORD FileAttributesAnyLength(const char* path);
BOOL CreateDirectoryAnyLength(const char* path);
BOOL DeleteFileAnyLength(const char* path);
