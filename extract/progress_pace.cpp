#include "extract/progress_pace.h"

void PaceReset(ProgressPace* pace) {
    pace->started = false;
    pace->last = 0;
}

bool PaceDue(ProgressPace* pace, uint32_t now) {
    if (pace->started && (uint32_t)(now - pace->last) < PROGRESS_REFRESH_MS) return false;
    pace->started = true;
    pace->last = now;
    return true;
}
