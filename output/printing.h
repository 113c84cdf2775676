// Printing the list page by page on the host's device.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ArchiveDisplay;

uint16_t SetPrintRange(ArchiveDisplay* rec, uint8_t* printRequest);
uint16_t SetPrintFlag(ArchiveDisplay* rec, uint8_t* hostRecord);
uint16_t PrintPage(ArchiveDisplay* rec, uint8_t* printRequest);
uint16_t SetSelectionRange(ArchiveDisplay* rec, uint8_t* printRequest, uint8_t* printRange);
uint16_t NextPrintPosition(ArchiveDisplay* rec, uint8_t* printRequest);
enum PrintOutcome : uint16_t {
    PRINT_ROOM_LEFT,  // printed (or nothing to print there), the page has room left
    PRINT_PAGE_FULL,  // printed, the page is full
    PRINT_NO_FIT,     // not printed: the entry does not fit into the rest of the page
};
// freshPage: nothing has been printed on this page yet; the entry is then
// printed even when it is taller than the page, clipped at the page's bottom.
PrintOutcome PrintEntry(ArchiveDisplay* rec, int32_t* y, uint16_t position, bool freshPage);
