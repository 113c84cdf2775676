// What every subsystem needs of the engine as a module: its instance and the
// notifications sent to the host.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

// Library-wide: the module instance stored at process attach.
extern HINSTANCE g_engineInstance;
// Sends a notification to the parent of the display window (answer ignored).
void NotifyHost(ArchiveDisplay* rec, uint32_t msg, WPARAM wParam, LPARAM lParam);
