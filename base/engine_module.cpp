/*
 * Stores the module instance and notifies synchronously: NotifyHost returns only after the
 * parent's handler has finished.
 */
#include <windows.h>

#include "base/engine_module.h"

#include "base/display_record.h"

HINSTANCE g_engineInstance;

void NotifyHost(ArchiveDisplay* rec, uint32_t msg, WPARAM wParam, LPARAM lParam) {
    SendMessageA(GetParent(rec->host.displayWindow), msg, wParam, lParam);
}
