// An extraction done ahead of its request, away from the file it is for: what
// it wrote, passed over, explained and reported is kept in order, and handed
// later to the real sink and progress callback exactly as the extraction would
// have handed them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "host/formats/archive_extract.h"

struct ExtractRecording {
    enum Kind : uint8_t { WRITE, SKIP, SET_TIME, EXPLAIN, REPORT };
    struct Event {
        Kind kind;
        uint64_t value;  // a write's or a skip's length, a report's percentage, an index into times or reasons
    };
    std::vector<uint8_t> data;  // the bytes of every write, one after the other
    std::vector<Event> events;
    std::vector<EntryTime> times;
    std::vector<std::string> reasons;
    uint16_t result;
};

void RecordingClear(ExtractRecording* r);
// A sink and a progress callback that keep what they are given in r; the
// callback never asks to stop.
ExtractSink RecordingSink(ExtractRecording* r);
ExtractProgress RecordingProgress(ExtractRecording* r);

// Gives everything recorded to sink and progress in its order and answers the
// recorded result; EXTRACT_FAILED at once when a write or a skip fails or a
// report asks to stop, as the extraction itself answers then.
uint16_t ReplayRecording(const ExtractRecording& r, const ExtractSink& sink, const ExtractProgress& progress);
