// The view's buffer of selected list positions, shared by the save commands,
// the clipboard text and printing: grown when a selection does not fit, never
// shrunk.
#include <windows.h>

#include "base/command_guard.h"
#include "base/display_record.h"
#include "model/selection_buffer.h"

uint16_t GrowSelection(ArchiveDisplay* rec, uint32_t count) {
    if (!rec->selectionBuf) return 0;
    // A save command keeps the buffer locked across its nested message loop;
    // neither moving nor refilling it may happen under that command.
    CommandGuard* command = CurrentCommand(rec);
    if (command && command->lockedSelection == rec->selectionBuf) return 0;
    if (count > 0x3FFFFFFEu) return 0;
    if (rec->selectionCap >= 4 * count) return 1;
    HGLOBAL grown = GlobalReAlloc(rec->selectionBuf, 4 * count + 4, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) return 0;
    rec->selectionBuf = grown;
    rec->selectionCap = 4 * count;
    return 1;
}

uint32_t* LockSelectedPositions(ArchiveDisplay* rec, uint16_t* count) {
    *count = 0;
    LRESULT selected = SendMessageA(rec->listBox, LB_GETSELCOUNT, 0, 0);
    uint16_t wanted = selected > 0 ? (uint16_t)selected : 0;
    if (wanted == 0 || !GrowSelection(rec, wanted)) return nullptr;
    uint32_t* positions = (uint32_t*)GlobalLock(rec->selectionBuf);
    if (!positions) return nullptr;
    LRESULT got = SendMessageA(rec->listBox, LB_GETSELITEMS, wanted, (LPARAM)positions);
    *count = got < 0 ? 0 : (got < wanted ? (uint16_t)got : wanted);
    return positions;
}
