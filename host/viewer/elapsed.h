// Milliseconds on the performance counter, for the reading loop's pacing and
// the --timing notes (Wine brings the tick count up to date only when its
// server wakes, so it can lag by tens of milliseconds).
#pragma once

#include <windows.h>

inline double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    // The counter's frequency is fixed while the system runs: asked once.
    static const double countsPerMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return (double)frequency.QuadPart / 1000.0;
    }();
    return (double)(to.QuadPart - from.QuadPart) / countsPerMs;
}

inline double MillisecondsSince(const LARGE_INTEGER& from) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return Milliseconds(from, now);
}
