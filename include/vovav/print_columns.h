/* Where the texts of an entry start on a printed page, from the text metrics
   of the printer's font: the engine prints its entries there, and a host that
   titles the columns at the top of each page puts the titles there too.
   Byte-level: no system call. C and C++. */
#ifndef VOVAV_PRINT_COLUMNS_H
#define VOVAV_PRINT_COLUMNS_H

#include <stdint.h>

/* Text metrics of the printer's font: H, E, A and M. */
typedef struct PrintMetrics {
    int32_t height;   /* H */
    int32_t leading;  /* E (external leading) */
    int32_t aveWidth; /* A */
    int32_t maxWidth; /* M */
} PrintMetrics;

/* Left edges of an entry's texts on the page. */
typedef struct PrintColumns {
    int32_t name;   /* left */
    int32_t date;   /* left + 14M */
    int32_t time;   /* left + 14M + 12A */
    int32_t size;   /* left + 14M + 27A */
    int32_t code;   /* left + 14M + 43A */
    int32_t indent; /* left + 14A: the path and the free text, on lines of their own */
} PrintColumns;

static inline PrintColumns ComputePrintColumns(int32_t left, PrintMetrics m) {
    PrintColumns c;
    c.name = left;
    c.date = left + 14 * m.maxWidth;
    c.time = c.date + 12 * m.aveWidth;
    c.size = c.date + 27 * m.aveWidth;
    c.code = c.date + 43 * m.aveWidth;
    c.indent = left + 14 * m.aveWidth;
    return c;
}

#endif
