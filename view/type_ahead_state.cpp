#include "view/type_ahead_state.h"

#include <string.h>

void ResetTypeAhead(TypeAhead* state) {
    state->length = 0;
    state->typed[0] = 0;
    state->lastTick = 0;
}

TypeAheadStep AddTypedCharacter(TypeAhead* state, const char* bytes, size_t count, uint32_t tick) {
    // Unsigned difference: right across the wrap of the tick count.
    bool paused = state->length == 0 || (uint32_t)(tick - state->lastTick) > TYPE_AHEAD_PAUSE_MS;
    state->lastTick = tick;
    if (paused) state->length = 0;
    if (state->length + count < sizeof state->typed) {
        memcpy(state->typed + state->length, bytes, count);
        state->length = (uint8_t)(state->length + count);
        state->typed[state->length] = 0;
    }
    if (paused) return SEARCH_NEW;
    // One letter typed again and again: step through the lines that start
    // with it, as list boxes do.
    bool same = count == 1;
    for (size_t i = 1; i < state->length && same; i++) same = state->typed[i] == state->typed[0];
    return same ? SEARCH_REPEATED : SEARCH_EXTENDED;
}
