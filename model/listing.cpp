// Listing the entries of each chunk as the host's filter produces them.
#include <windows.h>

#include "base/display_record.h"
#include "model/entry_access.h"
#include "model/listing.h"
#include "vovav/host_libs.h"
#include "vovav/protocol.h"

void UpdateVertEnable(ArchiveDisplay* rec) {
    if (rec->entryCount == 0) return;
    RECT client, lastLine, firstLine;
    GetClientRect(rec->listBox, &client);
    LRESULT gotLast = SendMessageA(rec->listBox, LB_GETITEMRECT, (WPARAM)(rec->entryCount - 1), (LPARAM)&lastLine);
    LRESULT gotFirst = SendMessageA(rec->listBox, LB_GETITEMRECT, 0, (LPARAM)&firstLine);
    if (gotLast == LB_ERR || gotFirst == LB_ERR) {
        EnableWindow(rec->vertScrollCopy, TRUE);
        return;
    }
    bool allVisible = lastLine.bottom <= client.bottom && firstLine.top >= client.top;
    EnableWindow(rec->vertScrollCopy, allVisible ? FALSE : TRUE);
}

// Repaints after a chunk's lines went in: the whole list in a sorted order, only
// the band of new lines in internal order, where they follow all earlier ones.
static void RepaintAfterChunk(ArchiveDisplay* rec, uint16_t oldCount) {
    if (rec->sortOrder != SORT_INTERNAL) {
        InvalidateRect(rec->listBox, nullptr, TRUE);
        UpdateWindow(rec->listBox);
        return;
    }
    if (!(rec->entryCount > oldCount) || rec->entryCount == 0) return;
    RECT client, line;
    GetClientRect(rec->listBox, &client);
    if (SendMessageA(rec->listBox, LB_GETITEMRECT, oldCount, (LPARAM)&line) == LB_ERR) return;
    if (line.top >= client.bottom) return;
    RECT band = {client.left, line.top, client.right, client.bottom};
    InvalidateRect(rec->listBox, &band, TRUE);
    UpdateWindow(rec->listBox);
}

// Whether a paint is waiting for the list box or a drawing request for the
// display window, without taking anything from the queue. Most chunks arrive
// with nothing waiting, and one question about the queue's state says so at
// the price of one round trip to the window server, where the two looks cost
// several (each look that finds nothing also puts what was drawn on the
// screen). With no paint, no posted message and no message sent from another
// thread in the queue, neither look could find its message or take a sent
// message in; otherwise the two looks are made as they are.
static bool PaintWaiting(ArchiveDisplay* rec) {
    if (HIWORD(GetQueueStatus(QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE)) == 0) return false;
    MSG pending;
    return PeekMessageA(&pending, rec->listBox, WM_PAINT, WM_PAINT, PM_NOREMOVE) ||
           PeekMessageA(&pending, rec->host.displayWindow, WM_DRAWITEM, WM_DRAWITEM, PM_NOREMOVE);
}

void ListChunk(ArchiveDisplay* rec, int16_t c) {
    uint16_t oldCount = rec->entryCount;
    const uint8_t* table = rec->chunkTable ? (const uint8_t*)GlobalLock(rec->chunkTable) : nullptr;
    if (!table) return;
    HGLOBAL chunkHandle = (HGLOBAL)CHGetChunk(rec->chunkSection, (uint32_t)c, rec->chunkFilter);
    rec->currentChunk = chunkHandle;
    void* chunk = chunkHandle ? GlobalLock(chunkHandle) : nullptr;
    if (!chunk) {
        GlobalUnlock(rec->chunkTable);
        return;
    }
    HGLOBAL tableHandle = rec->chunkTable;
    // A row outside the table's memory block cannot be read, and a chunk block
    // shorter than a chunk holds no records that a lookup could read: the
    // chunk is not listed, as if its row did not allow it yet. The lookups of
    // its entries then rely on the size checked here once.
    bool rowInTable = c >= 0 && (SIZE_T)(c + 1) * CHUNK_ROW_SIZE <= GlobalSize(tableHandle);
    bool wholeChunk = GlobalSize(chunkHandle) >= CHUNK_SIZE;
    ChunkRow row = {0, 0, -1};
    if (rowInTable) row = ReadChunkRow(table, c);
    if (!rowInTable || !wholeChunk || !(row.flags & CHUNK_ROW_LISTABLE)) {
        GlobalUnlock(tableHandle);
        GlobalUnlock(chunkHandle);
        return;
    }
    rec->lastChunk = c;

    SendMessageA(rec->listBox, WM_SETREDRAW, FALSE, 0);
    for (int32_t e = row.first; e <= row.last; e++) {
        SendMessageA(rec->listBox, LB_ADDSTRING, 0, (LPARAM)(int32_t)(int16_t)e);
        rec->entryCount++;
    }
    // A list box that is not on the screen (its host lists without showing
    // the view) has no paint waiting and nothing to repaint: the system
    // paints a window whole when it is shown. The looks at the queue, the
    // validation and the repaint, each a round trip to the window server for
    // every chunk, are only made for a list box on the screen.
    const bool onScreen = IsWindowVisible(rec->listBox) != FALSE;
    const bool paintWaiting = onScreen && PaintWaiting(rec);
    SendMessageA(rec->listBox, WM_SETREDRAW, TRUE, 0);
    if (onScreen) {
        if (!paintWaiting) ValidateRect(rec->listBox, nullptr);
        RepaintAfterChunk(rec, oldCount);
    }
    UpdateVertEnable(rec);

    GlobalUnlock(tableHandle);
    GlobalUnlock(chunkHandle);
}

uint32_t AddNewChunks(ArchiveDisplay* rec) {
    uint8_t info[SECTION_INFO_SIZE];
    ReadSectionInfo(rec, info);

    int16_t n = (int16_t)CHTotalChunks(rec->host.sectionNumber, rec->host.filterHandle);
    for (int16_t c = (int16_t)(rec->lastChunk + 1); c < n; c++) ListChunk(rec, c);
    rec->chunkCount = n;
    if (ReadU16(info + SECTION_INFO_FLAGS) & (SECTION_FLAG_COMPLETE | SECTION_FLAG_END)) {
        rec->flags |= FLAG_SECTION_COMPLETE;
        return 1;
    }
    return 0;
}
