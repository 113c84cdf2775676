// Numbers of the host protocol: messages, notifications, options, field tags,
// sort codes and the localised string numbers the engine asks for.
#pragma once

#include <stdint.h>

// Host to engine.
enum : uint32_t {
    DEM_OPENENTRY = 0x040B,
    DEM_CANCEL = 0x0466,
    DEM_GETEXTRACTNAME = 0x0468,
    DEM_OPENDISPLAY = 0x052D,
    DEM_CLOSEDISPLAY = 0x0530,
    DEM_NEWDATA = 0x0531,
    DEM_ACCEPTED_0534 = 0x0534,
    DEM_CLOSEDISPLAY_ALT = 0x0535,
    DEM_GETINFO = 0x0536,
    DEM_ACCEPTED_053B = 0x053B,
    DEM_ACCEPTED_053C = 0x053C,
    DEM_SIZE = 0x0561,
    DEM_ACCEPTED_0562 = 0x0562,
    DEM_RENDERTEXT = 0x0565,
    DEM_PRINTRANGE = 0x0568,
    DEM_PRINTFLAGS = 0x0569,
    DEM_PRINTPAGE = 0x056A,
    DEM_OPTIONCHANGED = 0x056B,
    DEM_SELECTALL = 0x0804,
};

// Engine to host, sent to the parent of the display window.
enum : uint32_t {
    DEN_SELECTION = 0x0851,
    DEN_VIEWFILE = 0x0855,
    DEN_CONTEXTMENU = 0x085B,
    DEN_VSCROLLPOS = 0x085D,
    DEN_VSCROLLPAGE = 0x085E,
    DEN_VSCROLLRANGE = 0x085F,
    DEN_VSCROLLENABLE = 0x0860,
    DEN_HSCROLLPOS = 0x0861,
    DEN_HSCROLLPAGE = 0x0862,
    DEN_HSCROLLRANGE = 0x0863,
    DEN_HSCROLLENABLE = 0x0864,
};

// Host options.
enum : uint32_t {
    OPT_ARCACTION = 0x52A95,
    OPT_ARCSORT = 0x52A96,
    OPT_INTL = 0x52AF9,
    OPT_PRINTFONT = 0x52777,
};

// Field tags of an entry record.
enum : uint8_t {
    ARCF_NAME = 1,
    ARCF_PATH = 4,
    ARCF_CODE = 5,
    ARCF_TEXT = 6,
    ARCF_DATE = 7,
    ARCF_TIME = 8,
    ARCF_SIZE = 9,
    ARCF_FLAGS = 15,
};

// Sort orders (values of OPT_ARCSORT).
enum : uint32_t {
    SORT_INTERNAL = 1,
    SORT_NAME = 2,
    SORT_SIZE = 3,
    SORT_DATETIME = 4,
};

enum : uint16_t {
    SECTION_ARCHIVE = 5,
    FILETYPE_OLESTORAGE = 1805,
};

enum : uint32_t { PDM_SETPERCENT = 0x465 };

enum : uint32_t { LIST_BOX_ID = 23 };

// The reserved size value: shown as library texts in the list and the printout.
enum : uint32_t { SIZE_RESERVED = 0xFFFFFFFFu };

// Localised string numbers.
enum : uint32_t {
    STR_CAPTION = 65541,
    STR_DIR_CREATE_FAILED = 65801,
    STR_OVERWRITE = 65802,
    STR_FILE_CREATE_FAILED = 65803,
    STR_FLAGS_4 = 65804,
    STR_FLAGS_2 = 65805,
    STR_FLAGS_3 = 65806,
    STR_FLAGS_1 = 65807,
    STR_DAMAGED = 65808,
    STR_OPEN_FAILED = 65809,
    STR_SAVE_FAILED = 65810,
    STR_SIZE_UNIT = 65811,
    STR_CODE_0 = 65812,
    STR_CODE_OTHER = 65818,
    STR_RESERVED_NAME = 65819,
    STR_RESERVED_SIZE = 65820,
    STR_FILE_IN_WAY = 65821,
    STR_SAVE_FILTER = 76439,
    STR_SAVE_TITLE = 76440,
};
