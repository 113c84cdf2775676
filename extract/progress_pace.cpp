/*
 * Spaces out refreshes using the caller's clock readings.
 */
#include "extract/progress_pace.h"

void PaceReset(ProgressPace* pace) {
    pace->started = false;
    pace->last = 0;
}

bool PaceReady(const ProgressPace* pace, uint32_t now) {
    // Unsigned subtraction survives wrapping: 0x10 - 0xFFFFFFF0 gives 32.
    return !pace->started || (uint32_t)(now - pace->last) >= PROGRESS_REFRESH_MS;
}

bool PaceDue(ProgressPace* pace, uint32_t now) {
    // A refusal leaves last unchanged, so frequent calls cannot postpone the refresh.
    if (!PaceReady(pace, now)) return false;
    pace->started = true;
    pace->last = now;
    return true;
}
