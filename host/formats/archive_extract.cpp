/*
 * Turns byte counts into percentage reports that can stop an extraction, builds entry times, and
 * passes failure reasons to the sink. A meter must go through MeterInit before its first update,
 * and once stopped it stays stopped.
 */
#include "host/formats/archive_extract.h"

void MeterInit(ProgressMeter* m, const ExtractProgress& progress, uint64_t total) {
    m->progress = progress;
    m->total = total;
    // No real percentage equals 101, so the first update always reports, even at 0.
    m->last = 101;
    m->stopped = false;
}

bool MeterUpdate(ProgressMeter* m, uint64_t done) {
    if (m->stopped) return true;
    // A total of 0, or done at or past the total, counts as 100.
    uint32_t percent = 100;
    if (m->total > 0 && done < m->total) {
        // done * 100 without overflow for any 64-bit total.
        percent = m->total > ((uint64_t)1 << 56) ? (uint32_t)(done / (m->total / 100)) : (uint32_t)(done * 100 / m->total);
        if (percent > 100) percent = 100;
    }
    if (percent == m->last) return false;
    m->last = percent;
    if (m->progress.report && m->progress.report(m->progress.context, percent)) m->stopped = true;
    return m->stopped;
}

EntryTime EntryTimeNone() {
    EntryTime t = {ENTRY_TIME_NONE, 0, 0, 0, 0};
    return t;
}

EntryTime EntryTimeUnix(int64_t seconds, uint32_t nanoseconds) {
    // A nanosecond part of a whole second or more is dropped; the seconds are kept.
    EntryTime t = {ENTRY_TIME_UNIX, seconds, nanoseconds < 1000000000u ? nanoseconds : 0, 0, 0};
    return t;
}

EntryTime EntryTimeDos(uint16_t dosDate, uint16_t dosTime) {
    EntryTime t = {ENTRY_TIME_DOS, 0, 0, dosDate, dosTime};
    return t;
}

uint16_t ExtractFails(const ExtractSink& sink, uint16_t result, const char* reason) {
    if (sink.explain && reason && *reason) sink.explain(sink.context, reason);
    return result;
}
