// Type to find: the letters typed in the list, compared without regard to case
// with the beginning of each line's name, in the order the list shows.
#include <windows.h>
#include <string.h>

#include "base/engine_module.h"
#include "base/display_record.h"
#include "model/entry_access.h"
#include "view/type_ahead.h"
#include "view/type_ahead_state.h"
#include "vovav/protocol.h"

enum : int16_t { CHAR_HANDLED = -2 };

// Whether the name of the entry on list position `line` starts with prefix.
static bool NameStartsWith(ArchiveDisplay* rec, int32_t line, const char* prefix, int length) {
    uint16_t entry = (uint16_t)SendMessageA(rec->listBox, LB_GETITEMDATA, (WPARAM)line, 0);
    EntryLookup lookup;
    LocateEntry(entry, rec, &lookup);
    char* name = (char*)lookup.fieldBuffer;
    name[0] = 0;
    GetEntryField(lookup.range, name, ARCF_NAME, 1);
    name[255] = 0;
    bool match = (int)strlen(name) >= length &&
                 CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name, length, prefix, length) == CSTR_EQUAL;
    ReleaseEntry(rec, &lookup);
    return match;
}

// The first line from `start` on, round past the end, whose name starts with
// prefix; -1 when none does.
static int32_t FindFrom(ArchiveDisplay* rec, int32_t start, int32_t count, const char* prefix, int length) {
    for (int32_t i = 0; i < count; i++) {
        int32_t line = (start + i) % count;
        if (NameStartsWith(rec, line, prefix, length)) return line;
    }
    return -1;
}

// The found line becomes the caret line and the one selected line, as the
// arrow keys would leave it, scrolled into view; the host learns of the new
// selection.
static void MoveCaretTo(ArchiveDisplay* rec, int32_t line) {
    SendMessageA(rec->listBox, LB_SETSEL, FALSE, -1);
    SendMessageA(rec->listBox, LB_SETSEL, TRUE, line);
    SendMessageA(rec->listBox, LB_SETANCHORINDEX, (WPARAM)line, 0);
    SendMessageA(rec->listBox, LB_SETCARETINDEX, (WPARAM)line, FALSE);
    NotifyHost(rec, DEN_SELECTION, 1, 0);
}

int16_t ListCharToItem(ArchiveDisplay* rec, WPARAM wParam) {
    const uint16_t character = LOWORD(wParam);
    // Control characters (Backspace, Enter, Escape, Tab) find nothing.
    if (character < 0x20 || character == 0x7F) return CHAR_HANDLED;
    char bytes[2];
    size_t count = 0;
    if (character > 0xFF) bytes[count++] = (char)(character >> 8);
    bytes[count++] = (char)(character & 0xFF);

    const int32_t lines = rec->entryCount;
    TypeAhead* state = &rec->extra.typeAhead;
    TypeAheadStep step = AddTypedCharacter(state, bytes, count, GetTickCount());
    if (lines <= 0) return CHAR_HANDLED;
    int32_t caret = (int32_t)SendMessageA(rec->listBox, LB_GETCARETINDEX, 0, 0);
    if (caret < 0 || caret >= lines) caret = -1;

    // A new search starts behind the caret line, unless nothing is selected
    // yet: then the caret line is where the list begins for the user.
    const bool selected = SendMessageA(rec->listBox, LB_GETSELCOUNT, 0, 0) > 0;
    const int32_t behind = selected ? caret + 1 : (caret < 0 ? 0 : caret);
    int32_t found;
    switch (step) {
    case SEARCH_EXTENDED: found = FindFrom(rec, caret < 0 ? 0 : caret, lines, state->typed, state->length); break;
    case SEARCH_REPEATED: found = FindFrom(rec, behind, lines, state->typed, 1); break;
    default: found = FindFrom(rec, behind, lines, state->typed, state->length); break;
    }
    if (found >= 0) MoveCaretTo(rec, found);
    return CHAR_HANDLED;
}
