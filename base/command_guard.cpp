#include <windows.h>

#include "base/command_guard.h"
#include "base/focus.h"

// Running commands of every view, innermost first. One thread only.
static CommandGuard* g_commands;

void BeginCommand(ArchiveDisplay* rec, CommandGuard* guard) {
    guard->rec = rec;
    guard->abandoned = false;
    guard->lookup = nullptr;
    guard->lockedSelection = nullptr;
    guard->userCommand = false;
    guard->outer = g_commands;
    g_commands = guard;
}

void EndCommand(CommandGuard* guard) {
    // A save or open command ends with the keyboard back in the list, whatever
    // dialogs and boxes it showed.
    if (guard->userCommand && !guard->abandoned) ReturnFocusToView(guard->rec);
    for (CommandGuard** p = &g_commands; *p; p = &(*p)->outer) {
        if (*p == guard) {
            *p = guard->outer;
            return;
        }
    }
}

CommandGuard* RunningCommands() { return g_commands; }

CommandGuard* CurrentCommand(ArchiveDisplay* rec) {
    for (CommandGuard* g = g_commands; g; g = g->outer)
        if (g->rec == rec) return g;
    return nullptr;
}

bool AnyCommandRunning() {
    for (CommandGuard* g = g_commands; g; g = g->outer)
        if (g->userCommand) return true;
    return false;
}
