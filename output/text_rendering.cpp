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
static bool AppendSelectedLines(ArchiveDisplay* rec, HGLOBAL* block, const uint32_t* positions, uint16_t count) {
    uint32_t size = TEXT_BLOCK_STEP;
    uint32_t used = 0;
    char line[ENTRY_LINE_MAX];
    for (uint16_t i = 0; i < count; i++) {
        rec->curEntry = (uint16_t)SendMessageA(rec->listBox, LB_GETITEMDATA, positions[i], 0);
        uint32_t length = RenderEntryLine(rec, line);
        uint32_t wanted = GrownTextBlockSize(size, used, length);
        if (wanted != size) {
            HGLOBAL grown = GlobalReAlloc(*block, wanted, TEXT_BLOCK_FLAGS);
            if (!grown) {
                GlobalFree(*block);
                *block = nullptr;
                return false;
            }
            *block = grown;
            size = wanted;
        }
        // Locked only while a line is copied in: the block may move as it grows.
        char* text = (char*)GlobalLock(*block);
        if (!text) {
            GlobalFree(*block);
            *block = nullptr;
            return false;
        }
        memcpy(text + used, line, length);
        used += length;
        text[used] = 0;
        text[used + 1] = 0;
        GlobalUnlock(*block);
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
