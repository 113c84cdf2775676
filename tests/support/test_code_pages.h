// A stand-in for the double-byte ANSI code pages in native tests and fuzzing,
// with the shape of the East Asian ones: lead bytes 0x81 to 0xFE, trail bytes
// 0x40 to 0xFE that include '\', '|', '[' and ']'. Latin-1 and UTF-8 have
// encoders of their own (name_codec.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "host/formats/name_codec.h"

namespace test_code_pages {

// Its lead bytes, for the byte-level rules that take a code page's lead bytes.
inline bool IsDoubleByteLead(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

enum : uint32_t { DBCS_FIRST = 0x3000, DBCS_TRAILS = 0xFE - 0x40 + 1 };

// The double-byte stand-in holds ASCII and the characters from U+3000 on, each
// as a lead byte and a trail byte, as far as its 126 lead bytes reach.
inline size_t EncodeDoubleByte(void*, uint32_t c, char out[MAX_CHAR_BYTES]) {
    if (c < 0x80) {
        out[0] = (char)c;
        return 1;
    }
    if (c < DBCS_FIRST) return 0;
    uint32_t index = c - DBCS_FIRST;
    uint32_t lead = 0x81 + index / DBCS_TRAILS;
    if (lead > 0xFE) return 0;
    out[0] = (char)lead;
    out[1] = (char)(0x40 + index % DBCS_TRAILS);
    return 2;
}

// The character whose double-byte form has this trail byte, under the first lead.
inline uint32_t DoubleByteWithTrail(uint8_t trail) { return DBCS_FIRST + (uint32_t)(trail - 0x40); }

}  // namespace test_code_pages
