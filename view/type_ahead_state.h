// The letters typed to find an entry: a pause starts a new search. Byte-level:
// no system call.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "base/list_view_state.h"

// A pause longer than this between two letters starts a new search.
enum : uint32_t { TYPE_AHEAD_PAUSE_MS = 1000 };

// What to look for after a letter arrived.
enum TypeAheadStep : uint8_t {
    SEARCH_NEW,       // a new search: from the line after the caret
    SEARCH_EXTENDED,  // more letters of the same search: from the caret line itself
    SEARCH_REPEATED,  // the same letter again and again: the next line starting with it
};

// Adds the bytes of one typed character (a whole character of the code page,
// 1 to 4 bytes) at time tick. A character that does not fit any more is
// dropped (the search goes on with what it has).
TypeAheadStep AddTypedCharacter(TypeAhead* state, const char* bytes, size_t count, uint32_t tick);

void ResetTypeAhead(TypeAhead* state);
