// What the archive fuzz targets share: a chunk sink that checks every emitted
// chunk the way the engine reads it, a listing stepped to its end within a
// bound, and an output sink with a budget.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "host/formats/archive_extract.h"
#include "host/formats/archive_listing.h"
#include "model/entry_record.h"
#include "tests/support/test_code_pages.h"

namespace archive_fuzz {

// Every record of an emitted chunk must be readable where the engine looks,
// and entry numbers must run on from the last chunk; context is the next
// expected number.
inline void CheckChunk(void* context, const uint8_t* chunk, int16_t first, int16_t last) {
    uint8_t buffer[300];
    for (int32_t e = first; e <= last; e++) {
        EntryRange r = RecordRange(chunk, first, last, (int16_t)e);
        if (r.start == r.end) abort();
        ReadEntryField(r, buffer, 1, 1);
    }
    int32_t* next = (int32_t*)context;
    if (first != *next || last < first) abort();
    *next = last + 1;
}


// Steps a listing one chunk at a time to its end; aborts on a listing that
// does not end, or whose chunks did not number every listed entry.
template <typename StepFn>
void StepToEnd(const ListingStatus& status, const int32_t& next, StepFn step) {
    int steps = 0;
    while (!status.finished) {
        step();
        if (++steps > 100000) abort();
    }
    if (next != (int32_t)status.listed) abort();
}

// Refuses writes beyond its budget of bytes.
struct Budget {
    uint64_t bytes;
};

inline bool Write(void* context, const void*, uint32_t length) {
    Budget* b = (Budget*)context;
    if (length > b->bytes) return false;
    b->bytes -= length;
    return true;
}

// Holes cost nothing, as in a sparse file.
inline bool Skip(void*, uint64_t) { return true; }

inline ExtractSink BudgetSink(Budget* budget) { return ExtractSink{budget, Write, Skip, nullptr, nullptr}; }
inline ExtractProgress NoProgress() { return ExtractProgress{nullptr, nullptr}; }

}  // namespace archive_fuzz
