/*
 * Computes how far down a printed entry reaches and steps through the selected positions, which
 * may come in any order because each step searches the array afresh.
 */
#include "output/print_layout.h"

int32_t PrintLineStep(const PrintMetrics& m) { return m.height + m.leading; }

// Values from 32768 up turn negative: 40000 becomes -25536.
int32_t PagePosition(int32_t y) { return (int16_t)(uint16_t)((uint32_t)y & 0xFFFF); }

int32_t EntryBlockBottom(int32_t top, const PrintMetrics& m, int32_t firstHeight, bool hasPath, bool hasText,
                         int32_t textHeight) {
    // Line 1 ends at top + firstHeight; the lines below follow one step on.
    int32_t lastLineTop = top + firstHeight - m.height;
    if (hasPath) lastLineTop += PrintLineStep(m);
    // With top 100, height 20, leading 4, firstHeight 40 and a path, the text starts at 168.
    if (hasText) return lastLineTop + PrintLineStep(m) + textHeight;
    return lastLineTop + m.height;
}

void SelectionBounds(const uint32_t* positions, uint32_t count, uint16_t entryCount, uint16_t* first,
                     uint16_t* last) {
    uint16_t lo = entryCount, hi = 0;
    for (uint32_t i = 0; i < count; i++) {
        uint16_t p = (uint16_t)positions[i];
        if (p < lo) lo = p;
        if (p > hi) hi = p;
    }
    *first = lo;
    *last = hi;
}

static bool IsSelected(const uint32_t* positions, uint32_t count, uint16_t p) {
    for (uint32_t i = 0; i < count; i++)
        if ((uint16_t)positions[i] == p) return true;
    return false;
}

uint16_t NextSelectedPosition(const uint32_t* positions, uint32_t count, uint16_t current, uint16_t last) {
    // Stepping before testing means a current already at last yields last + 1, which ends
    // PrintPage's loop.
    do {
        current = (uint16_t)(current + 1);
    } while (current < last && !IsSelected(positions, count, current));
    return current;
}
