/*
 * Keeps the guards of running commands in one list linked through outer. BeginCommand pushes a
 * guard, and EndCommand must unlink it before its storage goes away. In between, AbandonCommands
 * gives back what a view's commands hold.
 */
#include <windows.h>

#include "engine/command_guard.h"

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
    // p addresses the link itself, so the head and an inner guard unlink the same way.
    for (CommandGuard** p = &g_commands; *p; p = &(*p)->outer) {
        if (*p == guard) {
            *p = guard->outer;
            return;
        }
    }
}

void AbandonCommands(ArchiveDisplay* rec) {
    for (CommandGuard* g = g_commands; g; g = g->outer) {
        if (g->rec != rec || g->abandoned) continue;
        // The guard stays linked until its own EndCommand; the flag makes a repeated call skip it.
        g->abandoned = true;
        if (g->lookup) ReleaseEntry(rec, g->lookup);
        g->lookup = nullptr;
        if (g->lockedSelection) GlobalUnlock(g->lockedSelection);
        g->lockedSelection = nullptr;
    }
}

// Abandoned guards still match here.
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
