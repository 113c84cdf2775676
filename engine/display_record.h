// The per-view record shared with the host: the host-filled HostHeader and the
// engine's own state behind it. The host is built separately, so every offset of
// HostHeader and of the blocks handed over by address is fixed and checked here.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "model/entry_record.h"

struct ArchiveDisplay;
struct HostHeader;

// Host callbacks: 32-bit arguments, C calling convention, the record first.
typedef uint32_t (__cdecl *HostServiceFn)(HostHeader* record, uint32_t code, void* buffer);
typedef uint32_t (__cdecl *HostObjectFn)(HostHeader* record, uint32_t object);
typedef uint32_t (__cdecl *ReadAheadFn)(HostHeader* record);
typedef uint32_t (__cdecl *OptionFn)(HostHeader* record, uint32_t option, uint32_t zero, void* buffer);

// The progress callback handed to CHDoFilterSpecial; the callee pops its arguments.
typedef uint32_t (__stdcall *ExtractProgressFn)(ArchiveDisplay* record, uint32_t percent);

struct HostHeader {
    uint32_t filterHandle;              // 0x00
    uint16_t sectionNumber;             // 0x04
    uint16_t fileType;                  // 0x06
    uint8_t unused08[0x0C];
    HostServiceFn hostService;          // 0x14
    HostObjectFn hostReleaseObject;     // 0x18
    HostObjectFn hostUseObject;         // 0x1C
    uint8_t unused20[0x08];
    ReadAheadFn readAhead;              // 0x28
    OptionFn getOption;                 // 0x2C
    OptionFn setOption;                 // 0x30
    uint8_t unused34[0x14];
    HostHeader* linkedRecord;           // 0x48
    uint8_t unused4C[0x04];
    void* outputContext;                // 0x50
    uint8_t unused54[0x04];
    uint32_t oleCopyContext;            // 0x58
    HWND displayWindow;                 // 0x5C
    HWND horzScrollWindow;              // 0x60
    HWND vertScrollWindow;              // 0x64
    uint8_t unused68[0xE0 - 0x68];
};

// Description of an extracted file, sent to the host with DEN_VIEWFILE.
struct ViewFileRequest {
    uint32_t size;          // 0x000: 308
    uint32_t specSize;      // 0x004: 296
    uint32_t specKind;      // 0x008: 2
    const char* path;       // 0x00C: extractPath
    uint32_t zero10;        // 0x010
    uint32_t one14;         // 0x014: 1
    char name[260];         // 0x018
    uint32_t forViewing;    // 0x11C
    uint32_t zero120;
    uint32_t zero124;
    uint32_t zero128;
    uint16_t time;          // 0x12C
    uint16_t date;          // 0x12E
    uint32_t entrySize;     // 0x130
};

// The request handed (as a movable memory handle) to the filter's extraction.
struct ExtractRequest {
    uint32_t fileHandle;    // 0x00
    uint32_t unused04;      // 0x04
    uint32_t fieldBuffer;   // 0x08: address of the locked field buffer
    uint16_t unused0C;      // 0x0C
    uint16_t entry;         // 0x0E
    uint32_t zero10;        // 0x10
};

// State the engine keeps beyond the protocol's fields, inside the same record.
struct EngineExtra {
    RowSearchState rowSearch;   // speeds up chunk-row lookups; reset at open
    uint32_t openMark;          // VIEW_OPEN_MARK from the start of an open to its close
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
    ExtractProgressFn progressProc;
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

enum : uint32_t {
    RECORD_HEADER_SIZE = 0xE0,
    RECORD_SIZE = 0x690,
};

#define CHECK_OFFSET(type, field, off) \
    static_assert(offsetof(type, field) == (off), #type "." #field " must sit at " #off)

CHECK_OFFSET(HostHeader, filterHandle, 0x00);
CHECK_OFFSET(HostHeader, sectionNumber, 0x04);
CHECK_OFFSET(HostHeader, fileType, 0x06);
CHECK_OFFSET(HostHeader, hostService, 0x14);
CHECK_OFFSET(HostHeader, hostReleaseObject, 0x18);
CHECK_OFFSET(HostHeader, hostUseObject, 0x1C);
CHECK_OFFSET(HostHeader, readAhead, 0x28);
CHECK_OFFSET(HostHeader, getOption, 0x2C);
CHECK_OFFSET(HostHeader, setOption, 0x30);
CHECK_OFFSET(HostHeader, linkedRecord, 0x48);
CHECK_OFFSET(HostHeader, outputContext, 0x50);
CHECK_OFFSET(HostHeader, oleCopyContext, 0x58);
CHECK_OFFSET(HostHeader, displayWindow, 0x5C);
CHECK_OFFSET(HostHeader, horzScrollWindow, 0x60);
CHECK_OFFSET(HostHeader, vertScrollWindow, 0x64);
static_assert(sizeof(HostHeader) == RECORD_HEADER_SIZE, "HostHeader is 224 bytes");

CHECK_OFFSET(ViewFileRequest, specSize, 0x004);
CHECK_OFFSET(ViewFileRequest, path, 0x00C);
CHECK_OFFSET(ViewFileRequest, name, 0x018);
CHECK_OFFSET(ViewFileRequest, forViewing, 0x11C);
CHECK_OFFSET(ViewFileRequest, time, 0x12C);
CHECK_OFFSET(ViewFileRequest, date, 0x12E);
CHECK_OFFSET(ViewFileRequest, entrySize, 0x130);
static_assert(sizeof(ViewFileRequest) == 308, "ViewFileRequest is 308 bytes");

CHECK_OFFSET(ExtractRequest, fieldBuffer, 0x08);
CHECK_OFFSET(ExtractRequest, entry, 0x0E);
CHECK_OFFSET(ExtractRequest, zero10, 0x10);
static_assert(sizeof(ExtractRequest) == 20, "ExtractRequest is 20 bytes");

CHECK_OFFSET(ArchiveDisplay, listBox, RECORD_HEADER_SIZE);
static_assert(sizeof(ArchiveDisplay) <= RECORD_SIZE, "the record fits in 1,680 bytes");
static_assert(sizeof(void*) == 4, "the record layout is for 32-bit x86");

#undef CHECK_OFFSET
