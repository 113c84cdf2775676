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

typedef LRESULT(__stdcall* EngineProcFn)(UINT msg, WPARAM wParam, LPARAM lParam, void* record);

// The first 224 bytes of the view record, written by the host before the open.
struct ViewerHeader;
typedef uint32_t(__cdecl* ServiceFn)(ViewerHeader* record, uint32_t code, void* buffer);
typedef uint32_t(__cdecl* ObjectFn)(ViewerHeader* record, uint32_t object);
typedef uint32_t(__cdecl* ReadAheadFn)(ViewerHeader* record);
typedef uint32_t(__cdecl* OptionFn)(ViewerHeader* record, uint32_t option, uint32_t zero, void* buffer);

struct ViewerHeader {
    uint32_t filterHandle;          // 0x00
    uint16_t sectionNumber;         // 0x04
    uint16_t fileType;              // 0x06
    uint8_t unused08[0x0C];
    ServiceFn hostService;          // 0x14
    ObjectFn hostReleaseObject;     // 0x18
    ObjectFn hostUseObject;         // 0x1C
    uint8_t unused20[0x08];
    ReadAheadFn readAhead;          // 0x28
    OptionFn getOption;             // 0x2C
    OptionFn setOption;             // 0x30
    uint8_t unused34[0x14];
    ViewerHeader* linkedRecord;     // 0x48
    uint8_t unused4C[0x04];
    void* outputContext;            // 0x50
    uint8_t unused54[0x04];
    uint32_t oleCopyContext;        // 0x58
    HWND displayWindow;             // 0x5C
    HWND horzScrollWindow;          // 0x60
    HWND vertScrollWindow;          // 0x64
    uint8_t unused68[0xE0 - 0x68];
};
static_assert(offsetof(ViewerHeader, hostService) == 0x14, "host header layout");
static_assert(offsetof(ViewerHeader, readAhead) == 0x28, "host header layout");
static_assert(offsetof(ViewerHeader, linkedRecord) == 0x48, "host header layout");
static_assert(offsetof(ViewerHeader, outputContext) == 0x50, "host header layout");
static_assert(offsetof(ViewerHeader, displayWindow) == 0x5C, "host header layout");
static_assert(offsetof(ViewerHeader, vertScrollWindow) == 0x64, "host header layout");
static_assert(sizeof(ViewerHeader) == 0xE0, "host header is 224 bytes");

// The device that the engine prints a page on.
struct OutputContextBlock {
    uint8_t unused00[0x18];
    int32_t left, top, right, bottom;  // 0x18: printable rectangle, device units
    uint8_t unused28[0x04];
    HDC dc;                            // 0x2C
    uint8_t unused30[0x10];
};
static_assert(offsetof(OutputContextBlock, left) == 0x18, "output record layout");
static_assert(offsetof(OutputContextBlock, dc) == 0x2C, "output record layout");

// The value of the print font option: the host's own layout, 48 bytes.
struct PrintFontValue {
    int32_t tenthsOfPoint;
    int32_t weight;
    char face[32];
    uint32_t reserved[2];
};
static_assert(sizeof(PrintFontValue) == 48, "the engine reads the print font into 48 bytes");

struct HostView {
    // The engine, loaded as a host loads it.
    HMODULE engine = nullptr;
    EngineProcFn proc = nullptr;

    // The record: zero-filled, as large as the engine asks, header first.
    uint8_t* record = nullptr;
    ViewerHeader* header() const { return (ViewerHeader*)record; }

    uint32_t filter = 0;         // the document (chunk library filter handle)
    std::string archivePath;     // empty for the demo
    bool open = false;           // between DEM_OPENDISPLAY and DEM_CLOSEDISPLAY
    bool producing = false;      // the filter still has chunks to produce
    bool reportedComplete = false;  // the engine has been told of the complete section
    int engineDepth = 0;             // calls into the engine in progress

    std::map<uint32_t, std::vector<uint8_t>> options;

    // The printer page being printed, for the print font object.
    OutputContextBlock* printing = nullptr;

    HWND frame = nullptr, display = nullptr, horzScroll = nullptr, vertScroll = nullptr;

    // With timing on, the time from the program's start to the first new data
    // that brought entries goes to stderr.
    bool timing = false;
    bool timedFirstData = false;
    LARGE_INTEGER started = {};
};

// Loads VOVAV.dll and finds DEProc; false with a reason when it cannot.
bool LoadEngine(HostView* view, std::string* error);

// Allocates the record (DEM_GETINFO 3 bytes, zero-filled) and fills the header's
// document fields and callbacks; the windows are filled in by the caller.
bool CreateRecord(HostView* view, std::string* error);
void FreeRecord(HostView* view);

LRESULT SendEngine(HostView* view, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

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
// Whether the filter or the engine still waits for production.
bool ProductionPending(const HostView* view);
// Produces until the section is complete.
void ProduceAll(HostView* view);

// The view record a callback was called with.
HostView* ViewOfRecord(ViewerHeader* header);
