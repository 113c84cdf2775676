// Output and temporary file names, and the engine's message boxes.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "extract/extraction.h"
#include "model/entry_record.h"

struct ArchiveDisplay;

void AdjustFileName(char* name);
uint32_t MakeTempPath(ArchiveDisplay* rec, char* out);
// Forms the output path of the entry named name (for EXTRACT_OPEN: the temporary
// path in name) into pathBuffer, making the directories of a saved entry and
// asking before an existing file is replaced. Unless storageCopy, creates the
// file and leaves its handle in *file. Answers EXTRACT_DONE, EXTRACT_ENDED (the
// reason shown, or noted for a save's report), EXTRACT_KEPT_EXISTING or
// EXTRACT_CANCELLED (the user chose Cancel at the overwrite question).
ExtractResult BuildTargetPath(ArchiveDisplay* rec, char* name, ExtractMode mode, const EntryRange& range,
                              char* pathBuffer, uint32_t storageCopy, HANDLE* file);

// The full path of the output that BuildTargetPath formed last (of any
// length; pathBuffer gets it only when it fits the system's usual limit).
const char* LastOutputPath();

// Styles of the engine's message boxes.
enum : uint16_t {
    MESSAGE_STOP = MB_OK | MB_ICONHAND,
    MESSAGE_WARNING = MB_OK | MB_ICONEXCLAMATION,
    MESSAGE_SYSTEM_STOP = MB_OK | MB_ICONHAND | MB_SYSTEMMODAL,
    MESSAGE_ASK_OVERWRITE = MB_YESNOCANCEL | MB_ICONQUESTION,
    MESSAGE_INFORMATION = MB_OK | MB_ICONINFORMATION,
};
static_assert(MESSAGE_STOP == 0x10 && MESSAGE_WARNING == 0x30, "message box styles");
static_assert(MESSAGE_SYSTEM_STOP == 0x1010 && MESSAGE_ASK_OVERWRITE == 0x23, "message box styles");

// The engine's message box: the library's caption, the text of textNumber with
// appended behind it; answers the button pressed.
int32_t ShowMessage(ArchiveDisplay* rec, uint32_t textNumber, const char* appended, uint16_t style);
// The same message box with a text of its own.
int32_t ShowEngineText(ArchiveDisplay* rec, const char* text, uint16_t style);
// The same message box with a text of the engine's own string table.
int32_t ShowEngineMessage(ArchiveDisplay* rec, uint32_t stringId, uint16_t style);
