// The string library for native builds of the byte-level code: the kit's own table.
#include "engine/host_libs.h"
#include "host/strings/string_table.h"

extern "C" uint32_t LOGetString(uint32_t number, char* dest, uint32_t size, uint32_t) {
    return CopyString(number, dest, size);
}
