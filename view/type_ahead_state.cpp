#include "view/type_ahead_state.h"

#include <string.h>

void ResetTypeAhead(TypeAhead* state) {
    state->length = 0;
    state->characters = 0;
    state->typed[0] = 0;
    state->highSurrogate = 0;
    state->lastTick = 0;
}

TypeAheadStep AddTypedCharacter(TypeAhead* state, const char* bytes, size_t count, uint32_t tick) {
    // Unsigned difference: right across the wrap of the tick count.
    bool paused = state->length == 0 || (uint32_t)(tick - state->lastTick) > TYPE_AHEAD_PAUSE_MS;
    state->lastTick = tick;
    if (paused) {
        state->length = 0;
        state->characters = 0;
    }
    if (count > 0 && state->length + count < sizeof state->typed) {
        memcpy(state->typed + state->length, bytes, count);
        state->length = (uint8_t)(state->length + count);
        state->characters++;
        state->typed[state->length] = 0;
    }
    if (paused) return SEARCH_NEW;
    // One letter typed again and again: step through the lines that start
    // with it, as list boxes do. The same character has the same bytes, so
    // the typed bytes are then that character's over and over.
    bool same = count > 0 && state->characters > 1 && state->length % count == 0;
    for (size_t i = count; i < state->length && same; i++) same = state->typed[i] == state->typed[i % count];
    return same ? SEARCH_REPEATED : SEARCH_EXTENDED;
}
