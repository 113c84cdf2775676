// The position arithmetic of the list's scrolling, on the 16-bit values the
// view keeps: whole lines per page, where a requested top line or horizontal
// offset ends up, and how a scroll range travels to the host.
#pragma once

#include <stdint.h>

// The version value selects scroll bars with a page size when both of its top
// two bits are set; otherwise bars take a range ending at the last position.
bool UsesPageSizeBars(uint32_t version);

// The whole lines of lineHeight that fit into height (none for a line height
// of 0, which a view that never finished opening may have).
uint16_t WholeLinesIn(uint16_t height, uint16_t lineHeight);

// The top line for a request of `line`: not above the first line, and not so
// far down that fewer than a page of the count lines would follow (the first
// line when they all fit).
uint16_t ClampTopLine(int16_t line, uint16_t perPage, uint16_t count);

// One page up from top: top - perPage, or the first line.
uint16_t PageUpTop(uint16_t top, uint16_t perPage);

// One page down from top, no further than the last full page. False when the
// next page would start at or beyond the end: nothing moves then.
bool PageDownTop(uint16_t top, uint16_t perPage, uint16_t count, uint16_t* newTop);

// The horizontal offset for a request of x: lines that would end left of the
// display's right edge stop one pixel past the last range position
// (widestLine - clientWidth + 1); nothing scrolls when the display is at least
// as wide as the lines; never negative.
int16_t ClampHorzOffset(int16_t x, uint16_t clientWidth, int16_t widestLine);

// A range 0..max as one notification parameter: 0 in the low, max in the high
// 16 bits.
uint32_t PackScrollRange(uint16_t max);
