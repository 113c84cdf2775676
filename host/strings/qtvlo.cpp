/*
 * Hands string requests on to CopyString and ignores the fourth argument.
 */
#include "host/strings/qtvlo.h"
#include "host/strings/string_table.h"

extern "C" uint32_t __cdecl LOGetString(uint32_t number, char* dest, uint32_t size, uint32_t) {
    return CopyString(number, dest, size);
}
