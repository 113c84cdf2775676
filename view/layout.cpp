// Where the list box sits in the host's display window, and the scroll state
// that follows from the display's size.
#include <windows.h>

#include "base/display_record.h"
#include "view/layout.h"
#include "view/scrolling.h"
#include "view/top_line.h"

uint32_t LayoutDisplay(ArchiveDisplay* rec, uint16_t width, uint16_t height) {
    rec->clientHeight = height;
    rec->clientWidth = width;
    // A new height can move the list box's top line (more lines fit below the
    // last one); that is reported once the layout is complete.
    BeginListWork(rec);
    PlaceListBox(rec, width, height);
    SetHorzRange(rec);
    ScrollHorzTo(rec, rec->horzOffset);
    SetVertRange(rec);
    ScrollVertTo(rec, (int16_t)rec->topIndex);
    rec->horzPage = width;
    EndListWork(rec);
    return 0;
}

uint32_t PlaceListBox(ArchiveDisplay* rec, uint16_t width, uint16_t height) {
    // The list fills the display window; it has no scroll bars of its own.
    MoveWindow(rec->listBox, 0, 0, width, height, TRUE);
    return 0;
}
