// Arithmetic of the progress dialog: where the percentage text and the two
// parts of the bar go, and where a centred dialog is placed. No Win32 calls.
#pragma once

#include <stdint.h>

struct BarRect {
    int32_t left, top, right, bottom;
};

struct BarLayout {
    char text[8];       // the percentage, "%d%%"
    int32_t textX, textY;
    bool drawFilled;    // white on red, up to the split
    BarRect filled;
    bool drawRest;      // red on white, from the split on
    BarRect rest;
};

// The percentage as the bar shows it (42 gives "42%").
void FormatPercent(char out[8], uint16_t percent);

// The bar for `percent` in a control whose client rectangle is
// (0, 0, clientRight, clientBottom), with the text measured as textWidth x
// textHeight. The text is centred on the whole client area; the parts lie in
// the client area shrunk by one pixel on every side. Above 100 the filled part
// reaches past the control's edge, which the control's area cuts off.
BarLayout LayoutProgressBar(int32_t clientRight, int32_t clientBottom, uint16_t percent, int32_t textWidth,
                            int32_t textHeight);

// The whole command's share done when entry `current` (from 1) of `whole` is
// at `entryPercent`: the entries before it and the entry's own part, 0 to 100.
uint16_t WholeCommandPercent(uint32_t current, uint32_t whole, uint16_t entryPercent);

// Top-left corner that centres a window of width x height on the screen; x is
// rounded to the nearest multiple of 8, y is not aligned.
void CenteredDialogOrigin(int32_t screenWidth, int32_t screenHeight, int32_t width, int32_t height, int32_t* x,
                          int32_t* y);
