// The numbers of the host protocol of VOVAV.dll: messages, notifications,
// option identifiers and values, DEM_GETINFO indices, the field tags of an
// entry record, sort orders, section flags, host service codes, the localised
// string numbers the engine asks the string library for, and the byte offsets
// of the blocks exchanged by address. Needs no windows.h. C (C99 and later)
// and C++.
#pragma once

#include <stdint.h>

// The protocol's constants. In C++ each family has the width the protocol gives
// it; in C they are int constants, which hold every value below but one
// (SIZE_RESERVED, a macro there). A new family is written
// VOVAV_CONSTANTS(uint32_t) { ... }, so that C hosts read it too.
#ifdef __cplusplus
#define VOVAV_CONSTANTS(type) enum : type
#else
#define VOVAV_CONSTANTS(type) enum
#endif

// Host to engine: the msg argument of DEProc.
VOVAV_CONSTANTS(uint32_t) {
    DEM_OPENENTRY = 0x040B,        // open the caret line's entry for viewing
    DEM_CANCEL = 0x0466,           // stop the running extraction
    DEM_GETEXTRACTNAME = 0x0468,   // answers the address of the extracted entry's name
    DEM_OPENDISPLAY = 0x052D,      // open the view: the header is filled, displayWindow exists
    DEM_CLOSEDISPLAY = 0x0530,     // close the view; the record may be freed afterwards
    DEM_NEWDATA = 0x0531,          // chunks were added to the section
    DEM_ACCEPTED_0534 = 0x0534,    // accepted and answered 0
    DEM_CLOSEDISPLAY_ALT = 0x0535, // the same as DEM_CLOSEDISPLAY
    DEM_GETINFO = 0x0536,          // wParam: a GETINFO_ index; needs no record
    DEM_ACCEPTED_053B = 0x053B,    // accepted and answered 0
    DEM_ACCEPTED_053C = 0x053C,    // accepted and answered 0
    DEM_SIZE = 0x0561,             // lParam: the display window's new RECT
    DEM_ACCEPTED_0562 = 0x0562,    // accepted and answered 0
    DEM_RENDERTEXT = 0x0565,       // lParam: TextRequest; the selected entries as text
    DEM_PRINTRANGE = 0x0568,       // lParam: PrintRequest; fixes what the job prints
    DEM_PRINTFLAGS = 0x0569,       // lParam: the host's print record; at any time
    DEM_PRINTPAGE = 0x056A,        // lParam: PrintRequest; answers 1 while more is left
    DEM_OPTIONCHANGED = 0x056B,    // lParam: the option identifier
    DEM_GETCOLUMNS = 0x056C,       // wParam: slots, lParam: int32_t[]; the columns' left edges
    DEM_SELECTALL = 0x0804,        // select every line
};

// DEM_GETINFO indices (wParam). The answers are constants.
VOVAV_CONSTANTS(uint32_t) {
    GETINFO_HEADER_SIZE = 2,  // bytes of HostHeader at the start of the record
    GETINFO_RECORD_SIZE = 3,  // bytes the host allocates for the whole record
    // Bytes of the ViewFileRequest of DEN_VIEWFILE the engine fills:
    // VIEW_FILE_REQUEST_FILLED, the whole size behind the first 308 (an
    // engine without them answers 0).
    GETINFO_VIEW_FILE_SIZE = 0x100,
};

// Engine to host: sent to the parent of displayWindow.
VOVAV_CONSTANTS(uint32_t) {
    DEN_SELECTION = 0x0851,       // wParam 1 when any line is selected, else 0
    DEN_VIEWFILE = 0x0855,        // lParam: ViewFileRequest of an extracted entry
    DEN_CONTEXTMENU = 0x085B,     // lParam: y << 16 | x in displayWindow's client
    DEN_VSCROLLPOS = 0x085D,
    DEN_VSCROLLPAGE = 0x085E,
    DEN_VSCROLLRANGE = 0x085F,
    DEN_VSCROLLENABLE = 0x0860,
    DEN_HSCROLLPOS = 0x0861,
    DEN_HSCROLLPAGE = 0x0862,
    DEN_HSCROLLRANGE = 0x0863,
    DEN_HSCROLLENABLE = 0x0864,
    // lParam: the SaveReport of a save command that has ended; wParam the
    // number of entries it did not save. A host that answers non-zero has
    // told the user itself; otherwise the engine shows the entries not saved.
    DEN_SAVEREPORT = 0x0870,
};

// Options read and written through the header's getOption and setOption.
VOVAV_CONSTANTS(uint32_t) {
    OPT_ARCACTION = 0x52A95,  // u32: a pending save command (ARCACTION_), reset to 0 by the engine
    OPT_ARCSORT = 0x52A96,    // u32: the sort order (SORT_)
    OPT_INTL = 0x52AF9,       // 32 bytes: date and time settings
    OPT_PRINTFONT = 0x52777,  // PRINT_FONT_VALUE_SIZE bytes, the host's own layout
    // SAVE_TARGET_SIZE bytes (SaveTarget): where the next save command saves
    // without asking, for a host that saves one archive in several commands.
    // A host that never sets it leaves the buffer as it is, and the engine
    // asks. The engine empties it (setOption) once a command has taken it.
    OPT_ARCTARGET = 0x52A97,
};

// Answers for every remaining file at the overwrite question (SaveTarget and
// SaveReport).
VOVAV_CONSTANTS(uint32_t) {
    OVERWRITE_ASK = 0,    // ask for each file that exists
    OVERWRITE_ALL = 1,    // replace every one ("Yes to All")
    OVERWRITE_NONE = 2,   // keep every one ("No to All")
};

// The buttons of the engine's overwrite question beyond IDYES, IDNO and IDCANCEL.
VOVAV_CONSTANTS(uint32_t) {
    OVERWRITE_BUTTON_YES_TO_ALL = 12,
    OVERWRITE_BUTTON_NO_TO_ALL = 13,
};

// Values of OPT_ARCACTION.
VOVAV_CONSTANTS(uint32_t) {
    ARCACTION_NONE = 0,
    ARCACTION_SAVE_SELECTION = 1,
    ARCACTION_SAVE_ALL = 2,
};

// Sort orders (values of OPT_ARCSORT).
VOVAV_CONSTANTS(uint32_t) {
    SORT_INTERNAL = 1,
    SORT_NAME = 2,
    SORT_SIZE = 3,
    SORT_DATETIME = 4,
};

// A flag OR-ed into the OPT_ARCSORT value: the same order, reversed. A host
// that never sets it gets the ascending orders above.
//
// The Windows shell header (shobjidl.h) has a sort direction of the same name.
// Included after this header, it leaves its own out; included before, its
// name is replaced by this flag for the rest of the file.
#if defined(__shobjidl_h__) && !defined(NO_SHOBJIDL_SORTDIRECTION)
#define SORT_DESCENDING 0x100u
#else
#ifndef NO_SHOBJIDL_SORTDIRECTION
#define NO_SHOBJIDL_SORTDIRECTION
#endif
VOVAV_CONSTANTS(uint32_t) { SORT_DESCENDING = 0x100 };
#endif

// Field tags of an entry record in a chunk.
VOVAV_CONSTANTS(uint8_t) {
    ARCF_NAME = 1,
    ARCF_PATH = 4,
    ARCF_CODE = 5,
    ARCF_TEXT = 6,
    ARCF_DATE = 7,
    ARCF_TIME = 8,
    ARCF_SIZE = 9,
    ARCF_FLAGS = 15,
    // u64: the whole size of an entry of 4 GiB or more, whose ARCF_SIZE holds
    // 0xFFFFFFFE; an engine that does not know the tag shows that value.
    ARCF_SIZE64 = 16,
};

// The reserved size value: shown as a library text in the list and the printout.
#ifdef __cplusplus
enum : uint32_t { SIZE_RESERVED = 0xFFFFFFFFu };
#else
#define SIZE_RESERVED 0xFFFFFFFFu
#endif

VOVAV_CONSTANTS(uint16_t) {
    SECTION_ARCHIVE = 5,          // the section type of an archive directory
    FILETYPE_OLESTORAGE = 1805,   // HostHeader.fileType: the entries are OLE storages
};

// A row of the chunk table, one per chunk in chunk-number order.
VOVAV_CONSTANTS(uint32_t) {
    CHUNK_ROW_SIZE = 40,
    CHUNK_ROW_FLAGS = 0x08,  // u8: CHUNK_ROW_ flag bits
    CHUNK_ROW_FIRST = 0x0C,  // i16: the chunk's first entry number
    CHUNK_ROW_LAST = 0x0E,   // i16: its last; the chunk holds none when first > last
    CHUNK_ROW_LISTABLE = 0x08,  // flag bit 3: the chunk's entries may be listed
};

// The section information block that CHLockSectionInfo lends.
VOVAV_CONSTANTS(uint32_t) {
    SECTION_INFO_SIZE = 120,
    SECTION_INFO_TYPE = 0x00,   // u16: SECTION_ARCHIVE
    SECTION_INFO_TABLE = 0x30,  // u32: handle of the chunk table
    SECTION_INFO_FLAGS = 0x42,  // u16: SECTION_FLAG_ bits
};

// Bits of the section information's flags word.
VOVAV_CONSTANTS(uint16_t) {
    SECTION_FLAG_COMPLETE = 0x0001,  // the filter has produced everything
    SECTION_FLAG_END = 0x0008,       // also counts as complete when new data arrives
};

// The control id of the engine's list box, a child of displayWindow.
VOVAV_CONSTANTS(uint32_t) { LIST_BOX_ID = 23 };

// Service codes of HostHeader.hostService.
VOVAV_CONSTANTS(uint32_t) {
    HOST_SERVICE_PRINT_FONT = 2,     // buffer: the OPT_PRINTFONT value; answers a font object
    HOST_SERVICE_DOCUMENT_NAME = 6,  // buffer: 260 bytes for the document's name (OLE copies)
};

VOVAV_CONSTANTS(uint32_t) { PRINT_FONT_VALUE_SIZE = 48 };

// Byte offsets of the blocks handed over by address. Blocks need not be aligned.
VOVAV_CONSTANTS(uint32_t) {
    // TextRequest (DEM_RENDERTEXT).
    TEXT_REQUEST_FORMAT = 0x04,  // u32: clipboard format wanted
    TEXT_REQUEST_HANDLE = 0x08,  // u32 out: the movable text block's handle, or 0
    TEXT_FORMAT_PLAIN = 1,

    // PrintRequest (DEM_PRINTRANGE, DEM_PRINTPAGE).
    PRINT_REQUEST_SCOPE = 0x04,  // u32: 0 the selected entries, else every entry
    PRINT_REQUEST_TOP = 0x08,    // u16: where the page's first entry starts
    PRINT_REQUEST_RANGE = 0x2C,  // pointer to the job's PrintRange

    // The host record of DEM_PRINTFLAGS.
    PRINT_FLAGS_FIELD = 0x48,  // u32 the engine sets to 1

    // PrintRange: five u16 fields in host memory, kept by the engine between pages.
    PRINT_RANGE_STARTED = 0x00,
    PRINT_RANGE_CURRENT = 0x02,
    PRINT_RANGE_FIRST = 0x04,
    PRINT_RANGE_LAST = 0x06,
    PRINT_RANGE_COUNT = 0x08,
    PRINT_RANGE_SIZE = 0x0A,

    // The output record at HostHeader.outputContext while a page prints.
    OUTPUT_RECT = 0x18,  // 4 x i32: left, top, right, bottom of the printable area
    OUTPUT_DC = 0x2C,    // u32: the device context
};

// Localised string numbers the engine asks the string library (LOGetString) for.
VOVAV_CONSTANTS(uint32_t) {
    STR_CAPTION = 65541,
    STR_DIR_CREATE_FAILED = 65801,
    STR_OVERWRITE = 65802,
    STR_FILE_CREATE_FAILED = 65803,
    // An entry that its flags say cannot be extracted, and why.
    STR_ENTRY_ENCRYPTED = 65804,
    STR_ENTRY_METHOD_UNSUPPORTED = 65805,
    STR_ENTRY_NOT_A_FILE = 65806,
    STR_ENTRY_NOT_EXTRACTABLE = 65807,
    STR_DAMAGED = 65808,
    STR_OPEN_FAILED = 65809,
    STR_SAVE_FAILED = 65810,
    STR_SIZE_UNIT = 65811,
    STR_CODE_0 = 65812,
    STR_CODE_OTHER = 65818,
    STR_RESERVED_NAME = 65819,
    STR_RESERVED_SIZE = 65820,
    STR_FILE_IN_WAY = 65821,
    STR_CUT_SHORT = 65822,
    STR_SAVE_FILTER = 76439,
    STR_SAVE_TITLE = 76440,
};
