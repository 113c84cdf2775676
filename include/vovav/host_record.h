// The record a host shares with VOVAV.dll and the blocks exchanged by address:
// HostHeader with its callbacks, the engine's entry point, the file description
// of DEN_VIEWFILE, the extraction request handed to the chunk library, the
// blocks of the copy and print messages and the output record of a printed page. The host is built separately from the
// engine, so every offset is fixed (32-bit x86, little-endian) and checked here,
// in C (C99 and later) as in C++.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "vovav/host_libs.h"
#include "vovav/protocol.h"

typedef struct HostHeader HostHeader;
typedef struct ViewFileRequest ViewFileRequest;
typedef struct SaveTarget SaveTarget;
typedef struct SaveReport SaveReport;
typedef struct ExtractRequest ExtractRequest;
typedef struct TextRequest TextRequest;
typedef struct PrintRange PrintRange;
typedef struct PrintRequest PrintRequest;
typedef struct OutputRecord OutputRecord;

// The engine's one export, called like a window procedure with the view's record
// (null is allowed for DEM_GETINFO). Exported undecorated as "DEProc".
typedef LRESULT(__stdcall* DisplayEngineProc)(UINT msg, WPARAM wParam, LPARAM lParam, void* record);
#define VOVAV_ENTRY_POINT "DEProc"

// Host callbacks: 32-bit arguments, C calling convention, the record first.
typedef uint32_t(__cdecl* HostServiceFn)(HostHeader* record, uint32_t code, void* buffer);
typedef uint32_t(__cdecl* HostObjectFn)(HostHeader* record, uint32_t object);
typedef uint32_t(__cdecl* ReadAheadFn)(HostHeader* record);
typedef uint32_t(__cdecl* OptionFn)(HostHeader* record, uint32_t option, uint32_t zero, void* buffer);

// The first 224 bytes of the view record (DEM_GETINFO 2), filled by the host
// before DEM_OPENDISPLAY and never written by the engine. The record as a whole
// is DEM_GETINFO 3 bytes, zero-filled, at one address until the close returns.
struct HostHeader {
    uint32_t filterHandle;              // 0x00: the document, passed to the chunk library
    uint16_t sectionNumber;             // 0x04: the section this view shows
    uint16_t fileType;                  // 0x06: FILETYPE_OLESTORAGE or the host's own type
    uint8_t unused08[0x0C];
    HostServiceFn hostService;          // 0x14: HOST_SERVICE_ codes
    HostObjectFn hostReleaseObject;     // 0x18: after a printed page, with the font object
    HostObjectFn hostUseObject;         // 0x1C: before a printed page, with the font object
    uint8_t unused20[0x08];
    ReadAheadFn readAhead;              // 0x28: produce more and send DEM_NEWDATA before returning
    OptionFn getOption;                 // 0x2C: write the option's value into the buffer
    OptionFn setOption;                 // 0x30: take the option's new value
    uint8_t unused34[0x14];
    HostHeader* linkedRecord;           // 0x48: asked for HOST_SERVICE_DOCUMENT_NAME
    uint8_t unused4C[0x04];
    void* outputContext;                // 0x50: the OutputRecord of the page being printed
    uint8_t unused54[0x04];
    uint32_t oleCopyContext;            // 0x58: first argument of VWOLECopyStorageForArchive
    HWND displayWindow;                 // 0x5C: the view's window; its parent gets the DEN_ notifications
    HWND horzScrollWindow;              // 0x60: its horizontal scroll bar serves the list
    HWND vertScrollWindow;              // 0x64: its vertical scroll bar serves the list
    uint8_t unused68[0xE0 - 0x68];
};

VOVAV_CONSTANTS(uint32_t) {
    HOST_HEADER_SIZE = 0xE0,
    VIEW_FILE_REQUEST_SIZE = 308,    // the value of its size field: the part every engine fills
    VIEW_FILE_REQUEST_FILLED = 316,  // with the whole size behind it (see GETINFO_VIEW_FILE_SIZE)
    VIEW_FILE_PATH_BLOCK_SIZE = 296,  // the file-path block nested at 0x004..0x12B
    VIEW_FILE_PATH_BLOCK_KIND = 2,
    EXTRACT_REQUEST_SIZE = 20,
    OUTPUT_RECORD_SIZE = 0x40,
};

// The description of an extracted file: lParam of DEN_VIEWFILE. It stays in the
// record until the next extraction.
struct ViewFileRequest {
    uint32_t size;            // 0x000: VIEW_FILE_REQUEST_SIZE
    uint32_t pathBlockSize;   // 0x004: VIEW_FILE_PATH_BLOCK_SIZE
    uint32_t pathBlockKind;   // 0x008: VIEW_FILE_PATH_BLOCK_KIND
    const char* path;         // 0x00C: the extracted file
    uint32_t zero10;          // 0x010
    uint32_t one14;           // 0x014: 1
    char name[260];           // 0x018: the entry's name as saved
    uint32_t forViewing;      // 0x11C: 1 when opened for viewing, 0 when saved
    uint32_t zero120;
    uint32_t zero124;
    uint32_t zero128;
    uint16_t time;            // 0x12C: DOS time of the entry, 0 when it has none
    uint16_t date;            // 0x12E: DOS date of the entry, 0 when it has none
    uint32_t entrySize;       // 0x130: 0 when unknown, or when it is 4 GiB or more
    // Behind the 308 bytes, from engines that answer DEM_GETINFO
    // GETINFO_VIEW_FILE_SIZE with VIEW_FILE_REQUEST_FILLED or more (older ones
    // answer 0): the whole size, also of an entry of 4 GiB or more.
    uint32_t entrySizeLow;    // 0x134: 0 when unknown
    uint32_t entrySizeHigh;   // 0x138
};

VOVAV_CONSTANTS(uint32_t) {
    SAVE_TARGET_SIZE = 280,
    SAVE_REPORT_SIZE = 296,
};

// The value of OPT_ARCTARGET: a save command given this saves into targetDir
// without asking, with the answer for existing files given already, and counts
// its entries within the host's whole save.
struct SaveTarget {
    uint32_t size;          // 0x00: SAVE_TARGET_SIZE; anything else: ask as usual
    uint32_t overwrite;     // 0x04: OVERWRITE_ASK, OVERWRITE_ALL or OVERWRITE_NONE
    uint32_t doneBefore;    // 0x08: entries of the whole save taken before this command
    uint32_t wholeCount;    // 0x0C: entries of the whole save; 0: this command's own
    uint32_t unused10;      // 0x10
    char targetDir[260];    // 0x14: the directory; empty: ask the user
};

// What a save command did, lParam of DEN_SAVEREPORT. Valid during the call.
struct SaveReport {
    uint32_t size;          // 0x00: SAVE_REPORT_SIZE
    uint32_t entries;       // 0x04: entries the command was to save
    uint32_t saved;         // 0x08: written whole
    uint32_t kept;          // 0x0C: existing files kept at the overwrite question
    uint32_t failed;        // 0x10: not saved, each with a line in failures
    uint32_t stopped;       // 0x14: 1 when the user cancelled before the last entry
    uint32_t overwrite;     // 0x18: the answer for all files given (OVERWRITE_)
    const char* failures;   // 0x1C: "directory\name<TAB>reason<CR><LF>" for each entry not saved;
                            //       the reason holds no tab or line break (the name may)
    char targetDir[260];    // 0x20: the directory saved into, ending in a backslash
    uint32_t unused124;     // 0x124
};

// The request handed, as a movable memory handle, to CHDoFilterSpecial.
struct ExtractRequest {
    uint32_t fileHandle;    // 0x00: Win32 file handle to write the entry into
    // 0x04: never written by the engine; a filter whose extraction failed
    // may leave there the address of a NUL-terminated text saying why, which
    // stays valid until its next extraction begins.
    uint32_t failureText;
    uint32_t fieldBuffer;   // 0x08: address of the engine's locked field buffer
    uint16_t unused0C;      // 0x0C
    uint16_t entry;         // 0x0E: the entry number
    uint32_t zero10;        // 0x10
};

// The block of DEM_RENDERTEXT: the format wanted and the text block's handle.
struct TextRequest {
    uint32_t unused00;
    uint32_t format;      // 0x04: TEXT_FORMAT_PLAIN (CF_TEXT)
    HGLOBAL handle;       // 0x08, out: movable block of the text, owned by the host; 0 when nothing
    uint32_t unused0C;
};

// The job's place in the list: host memory that the engine keeps between pages.
struct PrintRange {
    uint16_t started;     // 0x00
    uint16_t current;     // 0x02
    uint16_t first;       // 0x04
    uint16_t last;        // 0x06
    uint16_t count;       // 0x08: entries the job prints; 0 when nothing
};

// The block of DEM_PRINTRANGE and DEM_PRINTPAGE; DEM_PRINTFLAGS gets it too and
// sets printFlag.
struct PrintRequest {
    uint32_t unused00;
    uint32_t scope;       // 0x04: 0 the selected entries, else every entry
    uint16_t top;         // 0x08: where the page's first entry starts
    uint8_t unused0A[PRINT_REQUEST_RANGE - 0x0A];
    PrintRange* range;    // 0x2C
    uint8_t unused30[PRINT_FLAGS_FIELD - 0x30];
    uint32_t printFlag;   // 0x48: set to 1 by DEM_PRINTFLAGS
    uint32_t unused4C;
};

// The device of the page being printed, at HostHeader.outputContext.
struct OutputRecord {
    uint8_t unused00[OUTPUT_RECT];
    int32_t left, top, right, bottom;  // 0x18: printable area, device units
    uint8_t unused28[OUTPUT_DC - 0x28];
    HDC dc;                            // 0x2C
    uint8_t unused30[OUTPUT_RECORD_SIZE - 0x30];
};

// Layout checks, made by the compiler in C++ and C alike: C11 and C++ name the
// field that moved; C99 refuses an array of negative size.
#if defined(__cplusplus)
#define VOVAV_CHECK(name, condition, text) static_assert(condition, text)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define VOVAV_CHECK(name, condition, text) _Static_assert(condition, text)
#else
#define VOVAV_CHECK(name, condition, text) typedef char vovav_check_##name[(condition) ? 1 : -1]
#endif
#define VOVAV_CHECK_OFFSET(type, field, off) \
    VOVAV_CHECK(type##_##field, offsetof(type, field) == (off), #type "." #field " must sit at " #off)
#define VOVAV_CHECK_SIZE(type, size, text) VOVAV_CHECK(sizeof_##type, sizeof(type) == (size), text)

VOVAV_CHECK_OFFSET(HostHeader, filterHandle, 0x00);
VOVAV_CHECK_OFFSET(HostHeader, sectionNumber, 0x04);
VOVAV_CHECK_OFFSET(HostHeader, fileType, 0x06);
VOVAV_CHECK_OFFSET(HostHeader, hostService, 0x14);
VOVAV_CHECK_OFFSET(HostHeader, hostReleaseObject, 0x18);
VOVAV_CHECK_OFFSET(HostHeader, hostUseObject, 0x1C);
VOVAV_CHECK_OFFSET(HostHeader, readAhead, 0x28);
VOVAV_CHECK_OFFSET(HostHeader, getOption, 0x2C);
VOVAV_CHECK_OFFSET(HostHeader, setOption, 0x30);
VOVAV_CHECK_OFFSET(HostHeader, linkedRecord, 0x48);
VOVAV_CHECK_OFFSET(HostHeader, outputContext, 0x50);
VOVAV_CHECK_OFFSET(HostHeader, oleCopyContext, 0x58);
VOVAV_CHECK_OFFSET(HostHeader, displayWindow, 0x5C);
VOVAV_CHECK_OFFSET(HostHeader, horzScrollWindow, 0x60);
VOVAV_CHECK_OFFSET(HostHeader, vertScrollWindow, 0x64);
VOVAV_CHECK_SIZE(HostHeader, HOST_HEADER_SIZE, "HostHeader is 224 bytes");

VOVAV_CHECK_OFFSET(SaveTarget, overwrite, 0x04);
VOVAV_CHECK_OFFSET(SaveTarget, wholeCount, 0x0C);
VOVAV_CHECK_OFFSET(SaveTarget, targetDir, 0x14);
VOVAV_CHECK_SIZE(SaveTarget, SAVE_TARGET_SIZE, "SaveTarget is 280 bytes");
VOVAV_CHECK_OFFSET(SaveReport, failures, 0x1C);
VOVAV_CHECK_OFFSET(SaveReport, targetDir, 0x20);
VOVAV_CHECK_SIZE(SaveReport, SAVE_REPORT_SIZE, "SaveReport is 296 bytes");

VOVAV_CHECK_OFFSET(ViewFileRequest, size, 0x000);
VOVAV_CHECK_OFFSET(ViewFileRequest, pathBlockSize, 0x004);
VOVAV_CHECK_OFFSET(ViewFileRequest, pathBlockKind, 0x008);
VOVAV_CHECK_OFFSET(ViewFileRequest, path, 0x00C);
VOVAV_CHECK_OFFSET(ViewFileRequest, zero10, 0x010);
VOVAV_CHECK_OFFSET(ViewFileRequest, one14, 0x014);
VOVAV_CHECK_OFFSET(ViewFileRequest, name, 0x018);
VOVAV_CHECK_OFFSET(ViewFileRequest, forViewing, 0x11C);
VOVAV_CHECK_OFFSET(ViewFileRequest, zero120, 0x120);
VOVAV_CHECK_OFFSET(ViewFileRequest, time, 0x12C);
VOVAV_CHECK_OFFSET(ViewFileRequest, date, 0x12E);
VOVAV_CHECK_OFFSET(ViewFileRequest, entrySize, 0x130);
VOVAV_CHECK_OFFSET(ViewFileRequest, entrySizeLow, VIEW_FILE_REQUEST_SIZE);
VOVAV_CHECK_OFFSET(ViewFileRequest, entrySizeHigh, 0x138);
VOVAV_CHECK_SIZE(ViewFileRequest, VIEW_FILE_REQUEST_FILLED, "ViewFileRequest is 316 bytes, its size field 308");
VOVAV_CHECK(ViewFileRequest_path_block,
            offsetof(ViewFileRequest, time) - offsetof(ViewFileRequest, pathBlockSize) == VIEW_FILE_PATH_BLOCK_SIZE,
            "the file-path block runs from 0x004 to 0x12B");

VOVAV_CHECK_OFFSET(ExtractRequest, fileHandle, 0x00);
VOVAV_CHECK_OFFSET(ExtractRequest, failureText, 0x04);
VOVAV_CHECK_OFFSET(ExtractRequest, fieldBuffer, 0x08);
VOVAV_CHECK_OFFSET(ExtractRequest, entry, 0x0E);
VOVAV_CHECK_OFFSET(ExtractRequest, zero10, 0x10);
VOVAV_CHECK_SIZE(ExtractRequest, EXTRACT_REQUEST_SIZE, "ExtractRequest is 20 bytes");

VOVAV_CHECK_OFFSET(TextRequest, format, TEXT_REQUEST_FORMAT);
VOVAV_CHECK_OFFSET(TextRequest, handle, TEXT_REQUEST_HANDLE);

VOVAV_CHECK_OFFSET(PrintRange, started, PRINT_RANGE_STARTED);
VOVAV_CHECK_OFFSET(PrintRange, current, PRINT_RANGE_CURRENT);
VOVAV_CHECK_OFFSET(PrintRange, first, PRINT_RANGE_FIRST);
VOVAV_CHECK_OFFSET(PrintRange, last, PRINT_RANGE_LAST);
VOVAV_CHECK_OFFSET(PrintRange, count, PRINT_RANGE_COUNT);
VOVAV_CHECK_SIZE(PrintRange, PRINT_RANGE_SIZE, "PrintRange is 10 bytes");

VOVAV_CHECK_OFFSET(PrintRequest, scope, PRINT_REQUEST_SCOPE);
VOVAV_CHECK_OFFSET(PrintRequest, top, PRINT_REQUEST_TOP);
VOVAV_CHECK_OFFSET(PrintRequest, range, PRINT_REQUEST_RANGE);
VOVAV_CHECK_OFFSET(PrintRequest, printFlag, PRINT_FLAGS_FIELD);

VOVAV_CHECK_OFFSET(OutputRecord, left, OUTPUT_RECT);
VOVAV_CHECK_OFFSET(OutputRecord, bottom, OUTPUT_RECT + 12);
VOVAV_CHECK_OFFSET(OutputRecord, dc, OUTPUT_DC);
VOVAV_CHECK_SIZE(OutputRecord, OUTPUT_RECORD_SIZE, "OutputRecord is 64 bytes");

VOVAV_CHECK(pointer_size, sizeof(void*) == 4, "the record layout is for 32-bit x86");

#undef VOVAV_CHECK_OFFSET
#undef VOVAV_CHECK_SIZE
#undef VOVAV_CHECK
