// The field formatters: packed date and time after the host's international
// settings, decimal sizes with the library's unit, and the code's library text.
#include "view/field_format.h"

#include "vovav/host_libs.h"
#include "vovav/protocol.h"

enum : uint32_t {
    CODE_LAST_KNOWN = 5,  // codes 0..5 have the texts STR_CODE_0 + code
    SIZE_UNIT_ROOM = 59,
    CODE_TEXT_ROOM = 79,
    AM_TEXT_ROOM = 8,   // bytes 12..19 of the settings block
    PM_TEXT_ROOM = 10,  // bytes 20..29
};

// Exactly two digits, tens then units, whatever the value's calendar range.
static void PutTwoDigits(char* at, uint16_t value) {
    at[0] = (char)('0' + value / 10);
    at[1] = (char)('0' + value % 10);
}

// A designator text of the settings block. The host terminates it within its
// room; an unterminated one is cut at the room's end rather than running on.
static uint32_t DesignatorLength(const uint8_t* text, uint32_t room) {
    uint32_t n = 0;
    while (n < room && text[n] != 0) n++;
    return n;
}

void FormatEntryDate(const uint8_t intlSettings[32], char* buffer, uint16_t date) {
    uint16_t day = date & 0x1F;
    uint16_t month = (date >> 5) & 0x0F;
    uint16_t year = (uint16_t)((1980 + ((date >> 9) & 0x3F)) % 100);
    char separator = (char)intlSettings[INTL_DATE_SEPARATOR];
    uint16_t order = (uint16_t)(intlSettings[INTL_DATE_ORDER] | (intlSettings[INTL_DATE_ORDER + 1] << 8));

    buffer[2] = separator;
    buffer[5] = separator;
    buffer[8] = 0;
    // Any other order fills no digit place: those keep what the buffer held.
    switch (order) {
    case 0:
        PutTwoDigits(buffer, month);
        PutTwoDigits(buffer + 3, day);
        PutTwoDigits(buffer + 6, year);
        break;
    case 1:
        PutTwoDigits(buffer, day);
        PutTwoDigits(buffer + 3, month);
        PutTwoDigits(buffer + 6, year);
        break;
    case 2:
        PutTwoDigits(buffer, year);
        PutTwoDigits(buffer + 3, month);
        PutTwoDigits(buffer + 6, day);
        break;
    default:
        break;
    }
}

void FormatEntryTime(const uint8_t intlSettings[32], char* buffer, uint16_t time) {
    uint16_t hours = (time >> 11) & 0x1F;
    uint16_t minutes = (time >> 5) & 0x3F;
    uint16_t seconds = (uint16_t)(2 * (time & 0x1F));
    const uint8_t* amText = intlSettings + INTL_AM_TEXT;
    const uint8_t* pmText = intlSettings + INTL_PM_TEXT;
    bool afternoon = false;

    // A PM text selects the 12-hour clock. Hours above 24 are not a clock
    // time and stay as they are.
    if (pmText[0] != 0) {
        if (hours >= 12 && hours <= 23) {
            afternoon = true;
            hours = (uint16_t)(hours - 12);
            if (hours == 0) hours = 12;
        } else if (hours == 24) {
            hours = 12;
        }
    }
    if (amText[0] != 0 && hours == 0) hours = 12;

    char separator = (char)intlSettings[INTL_TIME_SEPARATOR];
    PutTwoDigits(buffer, hours);
    buffer[2] = separator;
    PutTwoDigits(buffer + 3, minutes);
    buffer[5] = separator;
    PutTwoDigits(buffer + 6, seconds);
    buffer[8] = ' ';

    const uint8_t* designator = afternoon ? pmText : amText;
    uint32_t length = DesignatorLength(designator, afternoon ? PM_TEXT_ROOM : AM_TEXT_ROOM);
    for (uint32_t i = 0; i < length; i++) buffer[9 + i] = (char)designator[i];
    buffer[9 + length] = 0;
}

void FormatDecimal(char* buffer, uint64_t value) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < count; i++) buffer[i] = digits[count - 1 - i];
    buffer[count] = 0;
}

void FormatEntrySize(char* buffer, uint64_t size) {
    FormatDecimal(buffer, size);
    uint32_t length = 0;
    while (buffer[length] != 0) length++;
    // The unit follows the last digit directly; a separating blank is part of
    // the library text.
    LOGetString(STR_SIZE_UNIT, buffer + length, SIZE_UNIT_ROOM, 0);
}

void FormatEntryCode(char* buffer, uint16_t code) {
    uint32_t number = code <= CODE_LAST_KNOWN ? STR_CODE_0 + code : STR_CODE_OTHER;
    LOGetString(number, buffer, CODE_TEXT_ROOM, 0);
}
