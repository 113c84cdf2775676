// Access to the blocks that the host hands over for copying and printing, at the
// offsets of the public protocol header. The blocks are read and written byte
// by byte: the host need not align them.
#pragma once

#include <stdint.h>
#include <string.h>

#include "vovav/protocol.h"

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
