// What a running save command has done so far, for the one report at its end:
// a save goes on past an entry that cannot be saved, notes which one and why,
// and tells the user (or the host) once, when the last entry is done. It also
// keeps the answer given for all remaining files at the overwrite question,
// and where the command stands within the host's whole save for the progress
// dialog. One command runs at a time in the process, so the state is module-wide.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "extract/extraction.h"

struct ArchiveDisplay;
struct SaveTarget;

// Starts the report of a command that is to save `entries` entries; `given`
// is the host's target (OPT_ARCTARGET), or null.
void BeginSaveRun(uint32_t entries, const SaveTarget* given);
// Whether a save command runs: its failures are then noted, not shown.
bool SaveRunActive();
// Notes the reason (a message text) why the entry being saved cannot be saved.
void NoteEntryFailure(const char* reason);
// Notes that the user kept the existing file of the entry being saved.
void NoteEntryKept();

// Whether a file that exists at an output path is one this save made (or
// replaced), as the volume names files: letter case aside.
enum MadeFile {
    MADE_BEFORE,        // not by this save: it was there before
    MADE_SAME_PATH,     // by this save, under this very path (an entry of the same name)
    MADE_OTHER_CASE,    // by this save, under a path that differs only in letter case
};
MadeFile FileMadeBySave(const char* path);
// Notes that the entry being saved made, or replaced, the file at path.
void NoteFileMade(const char* path);
// Counts the entry curEntry once its extraction has returned `result`; a
// failure is noted with the entry's directory and name. False when the
// command is to stop (the user cancelled).
bool FinishSaveEntry(ArchiveDisplay* rec, ExtractResult result);
// Ends the report: the host is sent DEN_SAVEREPORT, and unless it answers
// that it has told the user, the entries not saved are shown in one message.
// `stopped`: the command ended before its last entry.
void EndSaveRun(ArchiveDisplay* rec, bool stopped);
// Drops the report without telling anyone (the view was closed).
void AbandonSaveRun();

// The answer for every remaining file at the overwrite question.
uint32_t SaveRunOverwrite();
void SetSaveRunOverwrite(uint32_t overwrite);
// Where the command stands within the whole save: the entry being saved (from 1)
// and the number of entries the whole save takes.
void SaveRunPosition(uint32_t* current, uint32_t* whole);
