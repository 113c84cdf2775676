// What a chunk-row search remembers between lookups of one view; it lives in the
// view's record, and model/entry_record.h searches with it. Byte-level.
#pragma once

#include <stdint.h>

struct RowSearchState {
    int32_t sortedRows;  // leading rows known to be non-empty and strictly ascending
    int32_t hint;        // row of the last successful search, -1 when none
};
