// What an archive parser's extraction writes to and reports to: a sink for the
// entry's bytes and a progress callback that can stop it.
#pragma once

#include <stdint.h>

// Result codes of an extraction, as the engine reads them.
enum : uint16_t {
    EXTRACT_OK = 0,
    EXTRACT_FAILED = 1,   // not extractable, stopped, or the output could not be written
    EXTRACT_DAMAGED = 2,  // checksum mismatch, truncated or corrupt data
};

struct ExtractSink {
    void* context;
    bool (*write)(void* context, const void* data, uint32_t length);  // false on a write error
};

struct ExtractProgress {
    void* context;
    bool (*report)(void* context, uint32_t percent);  // true: stop
};

// Reports a percentage only when it changes.
struct ProgressMeter {
    ExtractProgress progress;
    uint64_t total;
    uint32_t last;  // last percentage reported, 101 before the first report
    bool stopped;
};

void MeterInit(ProgressMeter* m, const ExtractProgress& progress, uint64_t total);
// Reports done/total as a percentage when it differs from the last; answers
// true once the callback asked to stop.
bool MeterUpdate(ProgressMeter* m, uint64_t done);
