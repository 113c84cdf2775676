// The string library's numbers and the message-box styles as the tests expect
// the engine to use them. Named here, on the tests' side, apart from the
// engine's own names: a wrong number behind one of those shows as a failure.
#pragma once

#include <stdint.h>

enum : uint32_t {
    TEXT_CAPTION = 65541,
    TEXT_DIRECTORY_NOT_MADE = 65801,
    TEXT_REPLACE_EXISTING = 65802,
    TEXT_FILE_NOT_MADE = 65803,
    TEXT_ENCRYPTED = 65804,
    TEXT_METHOD_UNSUPPORTED = 65805,
    TEXT_NOT_A_FILE = 65806,
    TEXT_NOT_EXTRACTABLE = 65807,
    TEXT_DAMAGED = 65808,
    TEXT_OPEN_FAILED = 65809,
    TEXT_SAVE_FAILED = 65810,
    TEXT_SIZE_UNIT = 65811,
    TEXT_CODE_0 = 65812,  // codes 0 to 5 have texts 65812 to 65817
    TEXT_CODE_1 = 65813,
    TEXT_CODE_2 = 65814,
    TEXT_CODE_3 = 65815,
    TEXT_CODE_4 = 65816,
    TEXT_CODE_5 = 65817,
    TEXT_CODE_OTHER = 65818,
    TEXT_RESERVED_NAME = 65819,
    TEXT_RESERVED_SIZE = 65820,
    TEXT_FILE_IN_THE_WAY = 65821,
    TEXT_SAVE_FILTER = 76439,
    TEXT_SAVE_TITLE = 76440,
};

// Message-box styles: the buttons and the icon.
enum : unsigned {
    BOX_OK_STOP = 0x10,           // OK, stop icon
    BOX_OK_WARNING = 0x30,        // OK, exclamation icon
    BOX_OK_STOP_SYSTEM = 0x1010,  // OK, stop icon, system-modal
    BOX_YES_NO_CANCEL = 0x23,     // Yes, No, Cancel, question icon
};
