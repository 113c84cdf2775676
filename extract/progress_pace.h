// How often the progress dialog is brought up to date while a command writes
// its entries. A command of many small files changes the name line and the bar
// thousands of times a second; the dialog shows the latest state at most every
// PROGRESS_REFRESH_MS, which is still smoother than the eye can follow, and
// nothing of what it finally shows is lost. Nothing here calls the system.
#pragma once

#include <stdint.h>

enum : uint32_t { PROGRESS_REFRESH_MS = 40 };

// One kind of refresh (the name line, or handling the queue and the bar): the
// first one after the dialog was made is always due.
struct ProgressPace {
    bool started;
    uint32_t last;  // millisecond clock of the last refresh
};

void PaceReset(ProgressPace* pace);
// True when a refresh is due at the millisecond clock `now` (which may wrap);
// the refresh then counts as done.
bool PaceDue(ProgressPace* pace, uint32_t now);
