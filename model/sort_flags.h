// The parts of a sort order value: the order itself and the descending flag.
// Byte-level: no system call.
#pragma once

#include <stdint.h>

#include "vovav/protocol.h"

// The order without the descending flag (SORT_INTERNAL ... SORT_DATETIME, or a
// value that gives no order).
inline uint32_t SortKeyOf(uint32_t sortOrder) { return sortOrder & ~(uint32_t)SORT_DESCENDING; }

inline bool IsDescending(uint32_t sortOrder) { return (sortOrder & SORT_DESCENDING) != 0; }
