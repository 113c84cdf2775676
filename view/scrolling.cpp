// Scrolling the list against the host's two scroll windows. The list box has no
// scroll bars of its own: the engine keeps the top line and the horizontal
// offset, tells the host of every change by notification and sets the host's
// bars itself, in one of two ways chosen by the platform version on each call.
#include <windows.h>

#include "base/display_record.h"
#include "base/engine_module.h"
#include "view/scroll_limits.h"
#include "view/scrolling.h"
#include "view/top_line.h"
#include "vovav/protocol.h"

static bool PageSizeMode() { return UsesPageSizeBars(GetVersion()); }

// One SetScrollInfo call carrying a single kind of value, with the bar kept
// visible (disabled) when its range allows no scrolling.
static void SetBarInfo(HWND window, int bar, UINT what, int min, int max, UINT page, int pos) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = what | SIF_DISABLENOSCROLL;
    info.nMin = min;
    info.nMax = max;
    info.nPage = page;
    info.nPos = pos;
    SetScrollInfo(window, bar, &info, TRUE);
}

// Page-size bars: page, then range. A bar clamps a page to the range it has at
// that moment, so a page larger than the old range is given again once the new
// range is in place.
static void SetPagedBar(ArchiveDisplay* rec, HWND window, int bar, UINT pageNote, UINT rangeNote, uint16_t page,
                        uint16_t max) {
    NotifyHost(rec, pageNote, 0, page);
    SetBarInfo(window, bar, SIF_PAGE, 0, 0, page, 0);
    NotifyHost(rec, rangeNote, 0, (LPARAM)PackScrollRange(max));
    SetBarInfo(window, bar, SIF_RANGE, 0, max, 0, 0);
    SetBarInfo(window, bar, SIF_PAGE, 0, 0, page, 0);
}

// The bar's scale in the platform's mode: a page and the range up to pagedMax
// for page-size bars, the range up to rangeOnlyMax (the last top position) for
// range-only bars; each value told to the host before it is set.
static void SetBarScale(ArchiveDisplay* rec, HWND window, int bar, UINT pageNote, UINT rangeNote, uint16_t page,
                        uint16_t pagedMax, uint16_t rangeOnlyMax) {
    if (PageSizeMode()) {
        SetPagedBar(rec, window, bar, pageNote, rangeNote, page, pagedMax);
        return;
    }
    NotifyHost(rec, rangeNote, 0, (LPARAM)PackScrollRange(rangeOnlyMax));
    SetScrollRange(window, bar, 0, rangeOnlyMax, TRUE);
}

// Tells the host whether a direction needs scrolling (1) or not (2), and
// enables or disables its scroll window to match.
static void ReportScrollNeed(ArchiveDisplay* rec, HWND bar, UINT enableNote, bool needed) {
    NotifyHost(rec, enableNote, 0, needed ? 1 : 2);
    EnableWindow(bar, needed ? TRUE : FALSE);
}

uint16_t LinesPerPage(ArchiveDisplay* rec) { return WholeLinesIn(rec->clientHeight, rec->itemHeight); }

void SetVertRange(ArchiveDisplay* rec) {
    const uint16_t perPage = LinesPerPage(rec);
    HWND bar = rec->host.vertScrollWindow;
    const bool needed = rec->entryCount > perPage;
    ReportScrollNeed(rec, bar, DEN_VSCROLLENABLE, needed);
    if (!needed) return;
    SetBarScale(rec, bar, SB_VERT, DEN_VSCROLLPAGE, DEN_VSCROLLRANGE, perPage, (uint16_t)(rec->entryCount - 1),
                (uint16_t)(rec->entryCount - perPage));
}

void SetHorzRange(ArchiveDisplay* rec) {
    HWND bar = rec->host.horzScrollWindow;
    const bool needed = rec->clientWidth < rec->widestLine;
    ReportScrollNeed(rec, bar, DEN_HSCROLLENABLE, needed);
    if (!needed) return;
    SetBarScale(rec, bar, SB_HORZ, DEN_HSCROLLPAGE, DEN_HSCROLLRANGE, rec->clientWidth, (uint16_t)rec->widestLine,
                (uint16_t)(rec->widestLine - rec->clientWidth));
}

static void SetBarPos(HWND window, int bar, int pos) {
    if (!IsWindowEnabled(window)) return;
    if (PageSizeMode()) SetBarInfo(window, bar, SIF_POS, 0, 0, 0, pos);
    else SetScrollPos(window, bar, pos, TRUE);
}

void ReportVertPos(ArchiveDisplay* rec) {
    NotifyHost(rec, DEN_VSCROLLPOS, 0, rec->topIndex);
    SetBarPos(rec->host.vertScrollWindow, SB_VERT, rec->topIndex);
}

void ReportHorzPos(ArchiveDisplay* rec) {
    if (rec->horzOffset < 0) rec->horzOffset = 0;
    NotifyHost(rec, DEN_HSCROLLPOS, 0, rec->horzOffset);
    SetBarPos(rec->host.horzScrollWindow, SB_HORZ, rec->horzOffset);
}

// Shows the list from line `top` on and tells the host.
static void MoveTopLine(ArchiveDisplay* rec, uint16_t top) {
    BeginListWork(rec);
    rec->topIndex = top;
    SendMessageA(rec->listBox, LB_SETTOPINDEX, top, 0);
    UpdateWindow(rec->listBox);
    // The list box has the last word on where its top line can go.
    TakeListTop(rec);
    ReportVertPos(rec);
    EndListWork(rec);
}

void ScrollVertTo(ArchiveDisplay* rec, int16_t line) {
    const uint16_t top = ClampTopLine(line, LinesPerPage(rec), rec->entryCount);
    if (top != rec->topIndex) MoveTopLine(rec, top);
}

void PageVertUp(ArchiveDisplay* rec) {
    if (rec->topIndex == 0) return;
    MoveTopLine(rec, PageUpTop(rec->topIndex, LinesPerPage(rec)));
}

void PageVertDown(ArchiveDisplay* rec) {
    uint16_t top;
    if (PageDownTop(rec->topIndex, LinesPerPage(rec), rec->entryCount, &top)) MoveTopLine(rec, top);
}

void ScrollHorzTo(ArchiveDisplay* rec, int16_t offset) {
    const int16_t x = ClampHorzOffset(offset, rec->clientWidth, rec->widestLine);
    if (x == rec->horzOffset) return;
    const int16_t shift = (int16_t)(x - rec->horzOffset);
    rec->horzOffset = x;
    // The whole client area moves; the strip it uncovers is invalidated and
    // drawn by the list box's next paint.
    ScrollWindow(rec->listBox, -shift, 0, nullptr, nullptr);
    RedrawCaretLine(rec);
    UpdateWindow(rec->listBox);
    ReportHorzPos(rec);
}

void RedrawCaretLine(ArchiveDisplay* rec) {
    LRESULT caret = SendMessageA(rec->listBox, LB_GETCARETINDEX, 0, 0);
    if ((caret & 0xFFFF) == 0xFFFF) return;
    RECT line;
    if (SendMessageA(rec->listBox, LB_GETITEMRECT, (WPARAM)(caret & 0xFFFF), (LPARAM)&line) == LB_ERR) return;
    // The focus frame was scrolled along with the line's text: draw the line
    // again so the frame comes back at its place.
    InvalidateRect(rec->listBox, &line, FALSE);
}

void OnVertScroll(ArchiveDisplay* rec, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollVertTo(rec, (int16_t)(rec->topIndex - 1)); break;
    case SB_LINEDOWN: ScrollVertTo(rec, (int16_t)(rec->topIndex + 1)); break;
    case SB_PAGEUP: PageVertUp(rec); break;
    case SB_PAGEDOWN: PageVertDown(rec); break;
    case SB_THUMBPOSITION: ScrollVertTo(rec, (int16_t)LOWORD(lParam)); break;
    case SB_TOP: ScrollVertTo(rec, 0); break;
    case SB_BOTTOM: ScrollVertTo(rec, (int16_t)(rec->entryCount - 1)); break;
    default: break;  // SB_THUMBTRACK and anything else: the list stays
    }
}

void OnHorzScroll(ArchiveDisplay* rec, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case SB_LINELEFT: ScrollHorzTo(rec, (int16_t)(rec->horzOffset - rec->maxCharWidth)); break;
    case SB_LINERIGHT: ScrollHorzTo(rec, (int16_t)(rec->horzOffset + rec->maxCharWidth)); break;
    case SB_PAGELEFT: ScrollHorzTo(rec, (int16_t)(rec->horzOffset - rec->horzPage)); break;
    case SB_PAGERIGHT: ScrollHorzTo(rec, (int16_t)(rec->horzOffset + rec->horzPage)); break;
    case SB_THUMBPOSITION: ScrollHorzTo(rec, (int16_t)LOWORD(lParam)); break;
    case SB_LEFT: ScrollHorzTo(rec, 0); break;
    case SB_RIGHT: ScrollHorzTo(rec, (int16_t)(rec->widestLine - rec->clientWidth)); break;
    default: break;  // SB_THUMBTRACK and anything else: the lines stay
    }
}
