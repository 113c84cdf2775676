// The clipboard line composed from an entry's fields: the name, each present one of date, time
// and size behind its own tab, a tab and the code text, then the tab-led path
// and free text when present, CR LF. Byte-level: no system call.
#pragma once

#include <stdint.h>

#include "model/entry_fields.h"
#include "vovav/code_page.h"

enum : uint32_t {
    // Room for the longest line: three 255-byte texts, the formatted values,
    // the tabs and CR LF come to well under this.
    ENTRY_LINE_MAX = 1024,
    // The clipboard block grows in these steps and keeps this much free
    // behind every line (room for the final two 0 bytes among others).
    TEXT_BLOCK_STEP = 1024,
    TEXT_BLOCK_RESERVE = 128,
};

// Writes the entry's clipboard line, ending in CR LF, into line (at least
// ENTRY_LINE_MAX bytes, NUL-terminated as well) and answers its length. Texts
// are never cut inside a character of the code page.
uint32_t ComposeEntryLine(const uint8_t intlSettings[32], const EntryFields& fields, const CodePage& cp, char* line);

// The size the clipboard block must have before a line of lineLength bytes is
// appended behind used bytes: whole steps, enough for the line and then at
// least the reserve free behind it.
uint32_t GrownTextBlockSize(uint32_t blockSize, uint32_t used, uint32_t lineLength);
