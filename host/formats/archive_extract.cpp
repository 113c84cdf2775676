#include "host/formats/archive_extract.h"

void MeterInit(ProgressMeter* m, const ExtractProgress& progress, uint64_t total) {
    m->progress = progress;
    m->total = total;
    m->last = 101;
    m->stopped = false;
}

bool MeterUpdate(ProgressMeter* m, uint64_t done) {
    if (m->stopped) return true;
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
