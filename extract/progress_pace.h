// How often the progress dialog is brought up to date while a command writes
// its entries. A command of many small files changes the name line and the bar
// thousands of times a second; the dialog shows the latest state and looks at
// its queue (for Cancel) at most every PROGRESS_REFRESH_MS: ten times a
// second, more often than a changing count can be read, and Cancel answered
// within the tenth of a second that a person takes for at once. Each refresh
// costs about a millisecond of round trips to the window server. Nothing of
// what the dialog finally shows is lost: its timer, every PROGRESS_TIMER_MS,
// shows what waited when no refresh came meanwhile. Nothing here calls the
// system.
#pragma once

#include <stdint.h>

enum : uint32_t { PROGRESS_REFRESH_MS = 100, PROGRESS_TIMER_MS = 2 * PROGRESS_REFRESH_MS };

// One kind of refresh (the name line, or handling the queue and the bar): the
// first one after the dialog was made is always due.
struct ProgressPace {
    bool started;
    uint32_t last;  // millisecond clock of the last refresh
};

void PaceReset(ProgressPace* pace);
// True when a refresh is due at the millisecond clock `now` (which may wrap).
bool PaceReady(const ProgressPace* pace, uint32_t now);
// PaceReady, and the refresh then counts as done.
bool PaceDue(ProgressPace* pace, uint32_t now);
