// The per-view record shared with the host: the host-filled HostHeader (declared,
// with the blocks handed over by address, in the public header) and the engine's
// own state behind it, which is the engine's business alone.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "base/list_view_state.h"
#include "base/row_search.h"
#include "vovav/host_record.h"

struct ArchiveDisplay;

// The engine's progress callback as it stores it: the ExtractProgressFn that
// CHDoFilterSpecial calls, taking the view's record.
typedef uint32_t(__stdcall* ProgressProcFn)(ArchiveDisplay* record, uint32_t percent);

// State the engine keeps beyond the protocol's fields, inside the same record.
struct EngineExtra {
    RowSearchState rowSearch;   // speeds up chunk-row lookups; reset at open
    uint32_t openMark;          // VIEW_OPEN_MARK from the start of an open to its close
    WNDPROC listBoxProc;        // the list box's own window procedure, behind the engine's
    uint32_t listWork;          // nesting depth of list work (view/top_line.h)
    ColumnLayout columns;       // where each column of a line begins, measured at open
    TypeAhead typeAhead;        // the letters typed to find an entry (view/type_ahead_state.h)
    uint8_t tabbingOut;         // set while the Tab key hands the focus out of the view
};

// A host need not hand over a zero-filled record, so the open state is a mark
// that stray bytes are unlikely to match.
enum : uint32_t { VIEW_OPEN_MARK = 0x564F5641u };

struct ArchiveDisplay {
    HostHeader host;                    // 0x00 .. 0xDF, the host's
    HWND listBox;                       // 0xE0
    uint32_t sortOrder;
    uint8_t intlSettings[32];
    HGLOBAL currentChunk;
    uint32_t chunkFilter;
    uint16_t chunkSection;
    HGLOBAL chunkTable;
    HGLOBAL extractRequest;
    HWND progressDlg;
    ProgressProcFn progressProc;
    int16_t lastChunk;
    int16_t chunkCount;
    uint16_t flags;
    HCURSOR waitCursor;
    HCURSOR arrowCursor;
    uint16_t curEntry;
    ViewFileRequest viewRequest;
    char extractPath[260];
    HGLOBAL fieldBuffer;
    HGLOBAL selectionBuf;
    uint32_t selectionCap;
    uint16_t entryCount;
    HGLOBAL itemMetrics;
    HFONT normalFont;
    HFONT boldFont;
    uint16_t textHeight;
    uint16_t maxCharWidth;
    uint16_t aveCharWidth;
    char targetDir[257];
    char extractName[257];
    uint16_t cancelRequested;
    uint16_t busy;
    HWND horzScrollCopy;
    HWND vertScrollCopy;
    int16_t horzOffset;
    int16_t widestLine;
    uint16_t horzPage;
    uint16_t clientHeight;
    uint16_t clientWidth;
    uint16_t topIndex;
    uint16_t itemHeight;
    EngineExtra extra;
};

// flags
enum : uint16_t { FLAG_SECTION_COMPLETE = 2 };

// The size a host allocates (DEM_GETINFO 3).
enum : uint32_t { RECORD_SIZE = 0x690 };

// Whether the view has been opened and not yet closed (false for no record).
static inline bool ViewIsOpen(const ArchiveDisplay* rec) { return rec && rec->extra.openMark == VIEW_OPEN_MARK; }

static_assert(offsetof(ArchiveDisplay, listBox) == HOST_HEADER_SIZE, "the engine's part starts at 224");
static_assert(sizeof(ArchiveDisplay) <= RECORD_SIZE, "the record fits in 1,680 bytes");
