/*
 * Stands in for an extraction's sink and progress callback, then plays the calls back. The
 * callbacks append to one ordered event list, with bytes, times and reasons in vectors beside it,
 * and ReplayRecording walks that list. The recording is the callbacks' context, so it must stay in
 * place while they are in use. No callback sets the result: whoever runs the extraction stores it
 * before a replay.
 */
#include "host/formats/extract_recording.h"

namespace {

enum : uint32_t { ZERO_BLOCK = 65536 };

bool RecordWrite(void* context, const void* data, uint32_t length) {
    ExtractRecording* r = (ExtractRecording*)context;
    const uint8_t* bytes = (const uint8_t*)data;
    r->data.insert(r->data.end(), bytes, bytes + length);
    // Only the length goes into the event; replay finds each write's bytes by adding up the
    // lengths before it.
    r->events.push_back({ExtractRecording::WRITE, length});
    return true;
}

bool RecordSkip(void* context, uint64_t length) {
    ((ExtractRecording*)context)->events.push_back({ExtractRecording::SKIP, length});
    return true;
}

void RecordTime(void* context, const EntryTime& time) {
    ExtractRecording* r = (ExtractRecording*)context;
    // The index is taken before the push, so the first time gets 0.
    r->events.push_back({ExtractRecording::SET_TIME, r->times.size()});
    r->times.push_back(time);
}

void RecordReason(void* context, const char* reason) {
    ExtractRecording* r = (ExtractRecording*)context;
    r->events.push_back({ExtractRecording::EXPLAIN, r->reasons.size()});
    // A std::string cannot be built from null, so a null reason is replayed as an empty one.
    r->reasons.push_back(reason ? reason : "");
}

bool RecordReport(void* context, uint32_t percent) {
    ((ExtractRecording*)context)->events.push_back({ExtractRecording::REPORT, percent});
    return false;
}

// A hole for a sink that cannot pass over one: its zeros are written.
bool WriteZeros(const ExtractSink& sink, uint64_t length) {
    static const uint8_t zeros[ZERO_BLOCK] = {0};
    while (length > 0) {
        // A hole of 150000 bytes goes out as 65536, 65536 and 18928.
        uint32_t n = length < ZERO_BLOCK ? (uint32_t)length : ZERO_BLOCK;
        if (!sink.write(sink.context, zeros, n)) return false;
        length -= n;
    }
    return true;
}

}  // namespace

void RecordingClear(ExtractRecording* r) {
    r->data.clear();
    r->events.clear();
    r->times.clear();
    r->reasons.clear();
    // Until a result is stored, a replay answers failure.
    r->result = EXTRACT_FAILED;
}

ExtractSink RecordingSink(ExtractRecording* r) {
    ExtractSink sink;
    sink.context = r;
    sink.write = RecordWrite;
    sink.skip = RecordSkip;
    sink.setTime = RecordTime;
    sink.explain = RecordReason;
    return sink;
}

ExtractProgress RecordingProgress(ExtractRecording* r) { return ExtractProgress{r, RecordReport}; }

uint16_t ReplayRecording(const ExtractRecording& r, const ExtractSink& sink, const ExtractProgress& progress) {
    size_t at = 0;
    for (const ExtractRecording::Event& e : r.events) {
        switch (e.kind) {
        case ExtractRecording::WRITE:
            if (!sink.write(sink.context, r.data.data() + at, (uint32_t)e.value)) return EXTRACT_FAILED;
            at += (size_t)e.value;
            break;
        case ExtractRecording::SKIP:
            // Only write is required of the sink; a missing skip is replaced by zeros, and the
            // other missing callbacks are passed over.
            if (!(sink.skip ? sink.skip(sink.context, e.value) : WriteZeros(sink, e.value))) return EXTRACT_FAILED;
            break;
        case ExtractRecording::SET_TIME:
            if (sink.setTime) sink.setTime(sink.context, r.times[(size_t)e.value]);
            break;
        case ExtractRecording::EXPLAIN:
            if (sink.explain) sink.explain(sink.context, r.reasons[(size_t)e.value].c_str());
            break;
        case ExtractRecording::REPORT:
            if (progress.report && progress.report(progress.context, (uint32_t)e.value)) return EXTRACT_FAILED;
            break;
        }
    }
    return r.result;
}
