// Whether the view of a running command was closed from inside one of its nested
// message loops (a message box, the save dialog, the filter's progress calls).
// After that the command touches nothing of the record and unwinds.
#pragma once

#include "base/command_guard.h"

static inline bool CommandAbandoned(ArchiveDisplay* rec) {
    CommandGuard* guard = CurrentCommand(rec);
    return guard && guard->abandoned;
}
