// The selected entries as plain text for the clipboard: one tab-separated line
// per selected list line, in list order, in a movable block handed to the host.
#include <windows.h>
#include <string.h>

#include "base/display_record.h"
#include "model/entry_access.h"
#include "model/selection_buffer.h"
#include "output/host_blocks.h"
#include "output/text_line.h"
#include "output/text_rendering.h"
#include "vovav/process_code_page.h"

enum : UINT { TEXT_BLOCK_FLAGS = GMEM_MOVEABLE | GMEM_ZEROINIT };

uint32_t RenderEntryLine(ArchiveDisplay* rec, char* line) {
    EntryLookup lookup;
    LocateEntry(rec->curEntry, rec, &lookup);
    EntryFields fields;
    ReadEntryFields(lookup.range, &fields);
    ReleaseEntry(rec, &lookup);
    return ComposeEntryLine(rec->intlSettings, fields, ProcessCodePage(), line);
}

// Appends every selected entry's line; false when the block could not grow
// (it has then been freed). *block follows the block when it moves.
// The text needs whole steps of TEXT_BLOCK_STEP with the reserve behind its
// last line; the block itself grows ahead by doubling, so that a long text is
// not copied again for every step, and is cut back to the steps at the end.
static bool AppendSelectedLines(ArchiveDisplay* rec, HGLOBAL* block, const uint32_t* positions, uint16_t count) {
    uint32_t size = TEXT_BLOCK_STEP;  // what the text needs
    uint32_t room = TEXT_BLOCK_STEP;  // what the block holds
    uint32_t used = 0;
    char line[ENTRY_LINE_MAX];
    char* text = nullptr;
    for (uint16_t i = 0; i < count; i++) {
        rec->curEntry = (uint16_t)SendMessageA(rec->listBox, LB_GETITEMDATA, positions[i], 0);
        uint32_t length = RenderEntryLine(rec, line);
        size = GrownTextBlockSize(size, used, length);
        if (size > room) {
            // Unlocked while it grows: a locked block cannot move.
            if (text) GlobalUnlock(*block);
            text = nullptr;
            uint32_t ahead = room * 2 > size ? room * 2 : size;
            HGLOBAL grown = GlobalReAlloc(*block, ahead, TEXT_BLOCK_FLAGS);
            if (!grown) {
                GlobalFree(*block);
                *block = nullptr;
                return false;
            }
            *block = grown;
            room = ahead;
        }
        if (!text) text = (char*)GlobalLock(*block);
        if (!text) {
            GlobalFree(*block);
            *block = nullptr;
            return false;
        }
        memcpy(text + used, line, length);
        used += length;
        text[used] = 0;
        text[used + 1] = 0;
    }
    if (text) GlobalUnlock(*block);
    if (room > size) {
        // Cutting back never moves the text; should it fail, the text is whole
        // in the larger block all the same.
        HGLOBAL fitted = GlobalReAlloc(*block, size, TEXT_BLOCK_FLAGS);
        if (fitted) *block = fitted;
    }
    return true;
}

void RenderSelection(ArchiveDisplay* rec, HGLOBAL* handle) {
    *handle = nullptr;
    HGLOBAL block = GlobalAlloc(TEXT_BLOCK_FLAGS, TEXT_BLOCK_STEP);
    if (!block) return;
    // During an extraction the lookup, the field buffer and selectionBuf are
    // the extraction's: the host gets an empty text.
    if (rec->busy) {
        *handle = block;
        return;
    }
    uint16_t count = 0;
    uint32_t* positions = LockSelectedPositions(rec, &count);
    if (!positions) {
        GlobalFree(block);
        return;
    }
    bool whole = count > 0 && AppendSelectedLines(rec, &block, positions, count);
    GlobalUnlock(rec->selectionBuf);
    if (!whole) {
        if (block) GlobalFree(block);
        return;
    }
    *handle = block;
}

uint16_t RenderText(ArchiveDisplay* rec, uint8_t* request) {
    if (!request) return 0;
    PutBlockU32(request, TEXT_REQUEST_HANDLE, 0);
    if (GetBlockU32(request, TEXT_REQUEST_FORMAT) != TEXT_FORMAT_PLAIN) return 0;
    HGLOBAL handle = nullptr;
    RenderSelection(rec, &handle);
    PutBlockU32(request, TEXT_REQUEST_HANDLE, (uint32_t)(uintptr_t)handle);
    return handle ? 1 : 0;
}
