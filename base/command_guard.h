// A save or open command keeps a guard on its stack while it runs. A close that
// arrives from inside the command's nested message loop (the progress callback
// pumps messages) gives back the command's locks and marks the guard abandoned:
// when the command resumes, it touches nothing of the view, whose blocks, windows
// and record may be gone.
#pragma once

#include "base/display_record.h"

struct EntryLookup;

struct CommandGuard {
    ArchiveDisplay* rec;
    bool abandoned;
    EntryLookup* lookup;        // the extraction's entry lookup while it is held
    HGLOBAL lockedSelection;    // selectionBuf while the command holds it locked
    bool userCommand;           // a save or open command's own guard, not one that only watches for a close
    CommandGuard* outer;
};

void BeginCommand(ArchiveDisplay* rec, CommandGuard* guard);
void EndCommand(CommandGuard* guard);
// The innermost running command of every view, the others through outer (the
// close abandons those of its view).
CommandGuard* RunningCommands();
// The guard of the innermost running command of the record, or null.
CommandGuard* CurrentCommand(ArchiveDisplay* rec);
// Whether a save or open command of any view is running (this call comes from
// inside it).
bool AnyCommandRunning();
