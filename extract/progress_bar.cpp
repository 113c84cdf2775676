#include "extract/progress_bar.h"

#include <stdio.h>

void FormatPercent(char out[8], uint16_t percent) { snprintf(out, 8, "%d%%", (int)percent); }

BarLayout LayoutProgressBar(int32_t clientRight, int32_t clientBottom, uint16_t percent, int32_t textWidth,
                            int32_t textHeight) {
    BarLayout bar = {};
    FormatPercent(bar.text, percent);
    // C++ division truncates toward zero, as the centring needs.
    bar.textX = clientRight / 2 - textWidth / 2;
    bar.textY = clientBottom / 2 - textHeight / 2;

    const BarRect inner = {1, 1, clientRight - 1, clientBottom - 1};
    bar.rest = inner;
    if (percent != 0) {
        // 64-bit so a very wide control cannot overflow; the result is the
        // absolute right edge of the filled part.
        int64_t split = ((int64_t)(inner.right - inner.left + 1) * percent) / 100;
        if (split > INT32_MAX) split = INT32_MAX;
        if (split < INT32_MIN) split = INT32_MIN;
        bar.drawFilled = true;
        bar.filled = {inner.left, inner.top, (int32_t)split, inner.bottom};
        bar.rest.left = (int32_t)split;
    }
    bar.drawRest = percent < 100;
    return bar;
}

void CenteredDialogOrigin(int32_t screenWidth, int32_t screenHeight, int32_t width, int32_t height, int32_t* x,
                          int32_t* y) {
    // Clearing the low three bits rounds toward minus infinity, so a negative
    // position (a window wider than the screen) still lands on a multiple of 8.
    *x = (int32_t)((uint32_t)((screenWidth - width) / 2 + 4) & ~7u);
    *y = (screenHeight - height) / 2;
}

uint16_t WholeCommandPercent(uint32_t current, uint32_t whole, uint16_t entryPercent) {
    if (whole == 0 || current == 0) return 0;
    if (current > whole) current = whole;
    uint64_t entry = entryPercent > 100 ? 100 : entryPercent;
    return (uint16_t)(((uint64_t)(current - 1) * 100 + entry) / whole);
}
