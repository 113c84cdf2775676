// The viewer's side of one view: the loaded engine, the record it shares with the
// engine (its host header and the six callbacks), the option store behind the
// callbacks, and the document whose section the view shows.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "host/chunks/qtvch.h"
#include "vovav/vovav.h"

// The value of the print font option: the host's own layout, 48 bytes.
struct PrintFontValue {
    int32_t tenthsOfPoint;
    int32_t weight;
    char face[32];
    uint32_t reserved[2];
};
static_assert(sizeof(PrintFontValue) == PRINT_FONT_VALUE_SIZE, "the engine reads the print font into 48 bytes");

// What a scroll window's bar shows: its scale and position, and whether the
// window and the bar's arrows are enabled.
struct ScrollBarLook {
    int min, max, page, pos;
    bool enabled;
    LONG bars;        // the window's WS_HSCROLL and WS_VSCROLL
    DWORD arrows[6];  // the states GetScrollBarInfo gives
    bool operator==(const ScrollBarLook& o) const;
};

struct HostView {
    // The engine, loaded as a host loads it.
    HMODULE engine = nullptr;
    DisplayEngineProc proc = nullptr;

    // The record: zero-filled, as large as the engine asks, header first.
    uint8_t* record = nullptr;
    HostHeader* header() const { return (HostHeader*)record; }

    uint32_t filter = 0;         // the document (chunk library filter handle)
    std::string archivePath;     // empty for the demo
    bool open = false;           // between DEM_OPENDISPLAY and DEM_CLOSEDISPLAY
    bool producing = false;      // the filter still has chunks to produce
    bool reportedComplete = false;  // the engine has been told of the complete section
    int engineDepth = 0;             // calls into the engine in progress
    bool cancelSeen = false;         // the progress dialog's Cancel went to the engine

    std::map<uint32_t, std::vector<uint8_t>> options;

    // The printer page being printed, for the print font object.
    OutputRecord* printing = nullptr;

    HWND frame = nullptr, display = nullptr, horzScroll = nullptr, vertScroll = nullptr;
    // Engine messages sent with the scroll windows' drawing held (see
    // SendEngineBarsHeld): how deep; per window (horizontal, vertical) whether
    // it is held, what it showed before, and whether what is on the screen is
    // behind what it holds.
    int barsHeld = 0;
    bool heldWindows[2] = {};
    ScrollBarLook heldLooks[2] = {};
    bool barsBehind[2] = {};

    // With timing on, the time from the program's start to the first new data
    // that brought entries goes to stderr.
    bool timing = false;
    bool timedFirstData = false;
    LARGE_INTEGER started = {};
    // And the time from the view's open to the engine's having the whole list.
    LARGE_INTEGER opened = {};
};

// Loads VOVAV.dll and finds DEProc; false with a reason when it cannot.
bool LoadEngine(HostView* view, std::string* error);

// Allocates the record (DEM_GETINFO 3 bytes, zero-filled) and fills the header's
// document fields and callbacks; the windows are filled in by the caller.
bool CreateRecord(HostView* view, std::string* error);
void FreeRecord(HostView* view);

LRESULT SendEngine(HostView* view, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// The same with the two scroll windows' drawing held while the engine works:
// in one message the engine sets a bar's range, page and position one after
// the other and tells the host each time, which sets it again, and every one
// of those calls draws the bar (a themed bar takes milliseconds to draw). The
// bars are drawn once, by DrawScrollBars. Holding a window's drawing also
// drops a paint it had due.
LRESULT SendEngineBarsHeld(HostView* view, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Has the bars that an engine message changed drawn with the next paint; with
// whole, every bar shown (as after the windows were moved, or when a paint was
// due before the message).
void DrawScrollBars(HostView* view, bool whole = false);

// Options as the engine reads and writes them.
void SetOptionValue(HostView* view, uint32_t id, uint32_t value);
uint32_t OptionValue(const HostView* view, uint32_t id);
// The date and time settings of the user's locale, as the engine's 32-byte block.
std::vector<uint8_t> LocaleIntlBlock();

// Lets the filter produce up to maxChunks chunks and tells the engine of what
// arrived; answers how many chunks were made. A filter that stops moving while
// it claims to be unfinished is taken as finished and its section as complete,
// so that the engine, which waits for the complete section when it prints, is
// never left waiting.
uint32_t ProduceChunks(HostView* view, uint32_t maxChunks);
// The two halves of it: the filter's production alone, and the message to the
// engine of what arrived (made: the chunks made since the last one), so that a
// host may let the filter make many chunks for each message. TellEngine leaves
// the scroll bars to DrawScrollBars.
uint32_t ProduceQuietly(HostView* view, uint32_t maxChunks);
void TellEngine(HostView* view, uint32_t made);
// Whether the filter or the engine still waits for production.
bool ProductionPending(const HostView* view);
// Produces until the section is complete.
void ProduceAll(HostView* view);

// The print font for a device (the screen's resolution without one).
HFONT MakePrintFont(const PrintFontValue& value, HDC dc);

// The view record a callback was called with.
HostView* ViewOfRecord(HostHeader* header);
