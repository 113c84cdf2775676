// Turning an entry's raw date, time, size and code values into text. Shared by
// the list drawing, the clipboard text and printing, so all three agree.
// Byte-level: the international settings come in as the view's 32-byte block.
#pragma once

#include <stdint.h>

enum : uint32_t {
    INTL_DATE_SEPARATOR = 2,
    INTL_TIME_SEPARATOR = 3,
    INTL_AM_TEXT = 12,
    INTL_PM_TEXT = 20,
    INTL_DATE_ORDER = 30,
};

// Exactly 8 characters and the terminator.
void FormatEntryDate(const uint8_t intlSettings[32], char* buffer, uint16_t date);
// 9 characters, the designator, the terminator.
void FormatEntryTime(const uint8_t intlSettings[32], char* buffer, uint16_t time);
// 1 to 20 digits and the terminator.
void FormatDecimal(char* buffer, uint64_t value);
// The digits and the unit text (string 65811); the buffer holds at least 80 bytes.
void FormatEntrySize(char* buffer, uint64_t size);
// The code's library text (65812 + code for 0..5, else 65818); at least 79 bytes.
void FormatEntryCode(char* buffer, uint16_t code);
