// Byte offsets of the blocks that the host hands over for copying and printing.
// The host is built separately, so these are fixed; the blocks are read and
// written byte by byte, never through a structure of the engine's own.
#pragma once

#include <stdint.h>
#include <string.h>

enum : uint32_t {
    // TextRequest (DEM_RENDERTEXT).
    TEXT_REQUEST_FORMAT = 0x04,  // u32: clipboard format wanted
    TEXT_REQUEST_HANDLE = 0x08,  // u32 out: the text block's handle, or 0
    TEXT_FORMAT_PLAIN = 1,

    // PrintRequest (DEM_PRINTRANGE, DEM_PRINTPAGE).
    PRINT_REQUEST_SCOPE = 0x04,  // u32: 0 the selected entries, else every entry
    PRINT_REQUEST_TOP = 0x08,    // u16: where the page's first entry starts
    PRINT_REQUEST_RANGE = 0x2C,  // pointer to the job's PrintRange

    // The host record of DEM_PRINTFLAGS.
    PRINT_FLAGS_FIELD = 0x48,  // u32 the engine sets to 1

    // PrintRange: five u16 fields in host memory.
    PRINT_RANGE_STARTED = 0x00,
    PRINT_RANGE_CURRENT = 0x02,
    PRINT_RANGE_FIRST = 0x04,
    PRINT_RANGE_LAST = 0x06,
    PRINT_RANGE_COUNT = 0x08,

    // The output record at outputContext while printing.
    OUTPUT_RECT = 0x18,  // 4 x i32: left, top, right, bottom of the printable area
    OUTPUT_DC = 0x2C,    // u32: the device context

    PRINT_FONT_VALUE_SIZE = 48,
    HOST_SERVICE_PRINT_FONT = 2,
};

// Host blocks need not be aligned: every access copies bytes.
static inline uint16_t GetBlockU16(const uint8_t* block, uint32_t offset) {
    uint16_t v;
    memcpy(&v, block + offset, sizeof v);
    return v;
}
static inline uint32_t GetBlockU32(const uint8_t* block, uint32_t offset) {
    uint32_t v;
    memcpy(&v, block + offset, sizeof v);
    return v;
}
static inline int32_t GetBlockI32(const uint8_t* block, uint32_t offset) {
    int32_t v;
    memcpy(&v, block + offset, sizeof v);
    return v;
}
static inline void* GetBlockPointer(const uint8_t* block, uint32_t offset) {
    void* v;
    memcpy(&v, block + offset, sizeof v);
    return v;
}
static inline void PutBlockU16(uint8_t* block, uint32_t offset, uint16_t v) { memcpy(block + offset, &v, sizeof v); }
static inline void PutBlockU32(uint8_t* block, uint32_t offset, uint32_t v) { memcpy(block + offset, &v, sizeof v); }
