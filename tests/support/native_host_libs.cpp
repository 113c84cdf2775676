// The string library for native builds of the byte-level code: the kit's own table.
#include "host/strings/string_table.h"
#include "vovav/host_libs.h"

extern "C" uint32_t LOGetString(uint32_t number, char* dest, uint32_t size, uint32_t) {
    return CopyString(number, dest, size);
}
