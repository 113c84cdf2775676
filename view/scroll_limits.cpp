/*
 * Position arithmetic without state: sums are taken in 32 bits and the results narrowed to the
 * view's 16-bit values.
 */
#include "view/scroll_limits.h"

bool UsesPageSizeBars(uint32_t version) { return (version & 0xC0000000u) == 0xC0000000u; }

uint16_t WholeLinesIn(uint16_t height, uint16_t lineHeight) {
    return lineHeight == 0 ? 0 : (uint16_t)(height / lineHeight);
}

uint16_t ClampTopLine(int16_t line, uint16_t perPage, uint16_t count) {
    int32_t n = line < 0 ? 0 : line;
    if (n + perPage > count) {
        // With 100 lines and 20 per page, a request for 95 ends at 80.
        int32_t lastPage = (int32_t)count - perPage;
        n = lastPage > 0 ? lastPage : 0;
    }
    return (uint16_t)n;
}

uint16_t PageUpTop(uint16_t top, uint16_t perPage) { return top < perPage ? 0 : (uint16_t)(top - perPage); }

bool PageDownTop(uint16_t top, uint16_t perPage, uint16_t count, uint16_t* newTop) {
    int32_t next = (int32_t)top + perPage;
    if (next >= count) return false;
    // Because next is below count, lastPage is above top and cannot be negative.
    int32_t lastPage = (int32_t)count - perPage;
    *newTop = (uint16_t)(next < lastPage ? next : lastPage);
    return true;
}

int16_t ClampHorzOffset(int16_t x, uint16_t clientWidth, int16_t widestLine) {
    // With widestLine 400 and clientWidth 200, a request for 250 gives 201, while 200 stays.
    if ((int32_t)x + clientWidth > widestLine)
        return clientWidth < widestLine ? (int16_t)(widestLine - clientWidth + 1) : 0;
    return x < 0 ? 0 : x;
}

uint32_t PackScrollRange(uint16_t max) { return (uint32_t)max << 16; }
