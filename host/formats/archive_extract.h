// What an archive parser's extraction writes to and reports to: a sink for the
// entry's bytes and a progress callback that can stop it.
#pragma once

#include <stdint.h>

// Result codes of an extraction, as the engine reads them.
enum : uint16_t {
    EXTRACT_OK = 0,
    EXTRACT_FAILED = 1,   // not extractable, stopped, or the output could not be written
    EXTRACT_DAMAGED = 2,  // checksum mismatch, truncated or corrupt data
    // The archive ends inside the entry's data: the bytes it holds were
    // written, and the file is kept as tar keeps it.
    EXTRACT_CUT_SHORT = 4,
};

// When an entry's data last changed, as exactly as its archive holds it.
enum EntryTimeKind : uint8_t {
    ENTRY_TIME_NONE,
    ENTRY_TIME_UNIX,  // seconds (and nanoseconds) from 1970-01-01 UTC
    ENTRY_TIME_DOS,   // a DOS date and time, the local time where the archive was made
};

struct EntryTime {
    EntryTimeKind kind;
    int64_t seconds;
    uint32_t nanoseconds;
    uint16_t dosDate, dosTime;
};

EntryTime EntryTimeNone();
EntryTime EntryTimeUnix(int64_t seconds, uint32_t nanoseconds);
EntryTime EntryTimeDos(uint16_t dosDate, uint16_t dosTime);

// The longest reason text an extraction gives, its NUL included.
enum : uint32_t { EXTRACT_REASON_SIZE = 256 };

struct ExtractSink {
    void* context;
    bool (*write)(void* context, const void* data, uint32_t length);  // false on a write error
    // Passes over length bytes of zeros, a hole of a sparse entry, leaving
    // them unwritten (the file grows to cover them); false on an error. Null:
    // the zeros are written.
    bool (*skip)(void* context, uint64_t length);
    // The entry's time, once its data is whole; may be null.
    void (*setTime)(void* context, const EntryTime& time);
    // Why the entry could not be written whole, in a few words; may be null.
    void (*explain)(void* context, const char* reason);
};

// Tells the sink why the extraction fails and answers the result code.
uint16_t ExtractFails(const ExtractSink& sink, uint16_t result, const char* reason);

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
