// The extraction of one entry into a file through the host's filter.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

// What an extraction is for.
enum ExtractMode : uint16_t {
    EXTRACT_SAVE = 0,  // into the target directory, under the entry's path and name
    EXTRACT_OPEN = 1,  // into a temporary file, for the host to view
};

// How an extraction, or one of its steps, ended.
enum ExtractResult : int16_t {
    EXTRACT_DONE = 0,            // the entry was written (a step: it may go on)
    EXTRACT_ENDED = -1,          // nothing written: a reason was shown, or the view closed
    EXTRACT_FILTER_FAILED = -2,  // the filter could not write the entry; its message was shown
    EXTRACT_KEPT_EXISTING = -3,  // a step: the user kept the file already there; not written
    EXTRACT_CANCELLED = -4,      // nothing written: the user cancelled the command at a question
};

// Extracts the entry curEntry; EXTRACT_DONE also when the user chose to keep an
// existing file. EXTRACT_ENDED and EXTRACT_FILTER_FAILED mean this entry was
// not saved (a save command goes on); EXTRACT_CANCELLED, or a Cancel in the
// progress dialog, ends the command.
ExtractResult ExtractEntry(ArchiveDisplay* rec, ExtractMode mode);
