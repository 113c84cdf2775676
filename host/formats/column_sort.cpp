/*
 * Looks up each column's title and sort order in one table, whose rows must follow the
 * TitledColumn values. Direction is a flag within the sort value, masked off before orders are
 * compared.
 */
#include "host/formats/column_sort.h"

#include "vovav/protocol.h"

namespace {

const struct {
    const char* title;
    uint32_t order;
} kColumns[TITLE_COUNT] = {
    {"Name", SORT_NAME}, {"Date", SORT_DATETIME}, {"Time", SORT_DATETIME},
    {"Size", SORT_SIZE}, {"Method", 0},           {"Folder", 0},
};

uint32_t BaseOrder(uint32_t value) { return value & ~(uint32_t)SORT_DESCENDING; }

}  // namespace

const char* ColumnTitle(TitledColumn column) { return column < TITLE_COUNT ? kColumns[column].title : ""; }

uint32_t ColumnSortOrder(TitledColumn column) { return column < TITLE_COUNT ? kColumns[column].order : 0; }

uint32_t SortAfterClick(uint32_t current, TitledColumn column) {
    uint32_t order = ColumnSortOrder(column);
    if (!order) return current;
    if (BaseOrder(current) != order) return order;
    // Date and Time share an order, so a click on Time while the list is sorted by Date reverses
    // it, and both titles show the arrow.
    return current ^ SORT_DESCENDING;
}

SortArrow ColumnArrow(uint32_t current, TitledColumn column) {
    uint32_t order = ColumnSortOrder(column);
    if (!order || BaseOrder(current) != order) return ARROW_NONE;
    return (current & SORT_DESCENDING) ? ARROW_DOWN : ARROW_UP;
}
