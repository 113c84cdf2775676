// Type to find: the letters typed in the list, compared without regard to case
// with the beginning of each line's name, in the order the list shows.
#include <windows.h>
#include <string.h>

#include "base/engine_module.h"
#include "base/display_record.h"
#include "model/entry_access.h"
#include "view/type_ahead.h"
#include "view/type_ahead_state.h"
#include "vovav/process_code_page.h"
#include "vovav/protocol.h"

enum : int16_t { CHAR_HANDLED = -2 };

// Whether two texts of the process's code page are the same characters but
// for case. Compared as UTF-16: the system's comparison of 8-bit texts reads
// them in the locale's code page, which need not be the process's (a program
// made to run in UTF-8).
static bool SameIgnoringCase(const char* a, int aLength, const char* b, int bLength) {
    WCHAR wa[256], wb[64];
    int na = MultiByteToWideChar(CP_ACP, 0, a, aLength, wa, 256);
    int nb = MultiByteToWideChar(CP_ACP, 0, b, bLength, wb, 64);
    return na > 0 && nb > 0 && CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wa, na, wb, nb) == CSTR_EQUAL;
}

// Whether the name of the entry on list position `line` starts with the
// typed characters: its first as many whole characters as were typed are
// compared with them, without regard to case.
static bool NameStartsWith(ArchiveDisplay* rec, int32_t line, const char* prefix, int length, int characters) {
    uint16_t entry = (uint16_t)SendMessageA(rec->listBox, LB_GETITEMDATA, (WPARAM)line, 0);
    EntryLookup lookup;
    LocateEntry(entry, rec, &lookup);
    char* name = (char*)lookup.fieldBuffer;
    name[0] = 0;
    GetEntryField(lookup.range, name, ARCF_NAME, 1);
    name[255] = 0;
    const CodePage cp = ProcessCodePage();
    size_t span = 0;
    int taken = 0;
    for (; taken < characters && name[span]; taken++) span += CodePageCharLength(&cp, name + span);
    bool match = taken == characters && SameIgnoringCase(name, (int)span, prefix, length);
    ReleaseEntry(rec, &lookup);
    return match;
}

// The first line from `start` on, round past the end, whose name starts with
// the typed characters; -1 when none does.
static int32_t FindFrom(ArchiveDisplay* rec, int32_t start, int32_t count, const char* prefix, int length,
                        int characters) {
    for (int32_t i = 0; i < count; i++) {
        int32_t line = (start + i) % count;
        if (NameStartsWith(rec, line, prefix, length, characters)) return line;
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

// Finds the line for one more typed character, given as its bytes in the
// process's code page (a whole character).
static void FindTyped(ArchiveDisplay* rec, const char* bytes, size_t count) {
    const int32_t lines = rec->entryCount;
    TypeAhead* state = &rec->extra.typeAhead;
    TypeAheadStep step = AddTypedCharacter(state, bytes, count, GetTickCount());
    if (lines <= 0) return;
    int32_t caret = (int32_t)SendMessageA(rec->listBox, LB_GETCARETINDEX, 0, 0);
    if (caret < 0 || caret >= lines) caret = -1;

    // A new search starts behind the caret line, unless nothing is selected
    // yet: then the caret line is where the list begins for the user.
    const bool selected = SendMessageA(rec->listBox, LB_GETSELCOUNT, 0, 0) > 0;
    const int32_t behind = selected ? caret + 1 : (caret < 0 ? 0 : caret);
    int32_t found;
    switch (step) {
    case SEARCH_EXTENDED:
        found = FindFrom(rec, caret < 0 ? 0 : caret, lines, state->typed, state->length, state->characters);
        break;
    case SEARCH_REPEATED: found = FindFrom(rec, behind, lines, state->typed, (int)count, 1); break;
    default: found = FindFrom(rec, behind, lines, state->typed, state->length, state->characters); break;
    }
    if (found >= 0) MoveCaretTo(rec, found);
}

static bool IsControlCharacter(uint32_t c) { return c < 0x20 || c == 0x7F; }

int16_t ListCharToItem(ArchiveDisplay* rec, WPARAM wParam) {
    const uint16_t character = LOWORD(wParam);
    // Control characters (Backspace, Enter, Escape, Tab) find nothing.
    if (IsControlCharacter(character)) return CHAR_HANDLED;
    char bytes[2];
    size_t count = 0;
    if (character > 0xFF) bytes[count++] = (char)(character >> 8);
    bytes[count++] = (char)(character & 0xFF);
    FindTyped(rec, bytes, count);
    return CHAR_HANDLED;
}

bool ListTypedCharacter(ArchiveDisplay* rec, WPARAM wParam) {
    const uint16_t unit = (uint16_t)wParam;
    if (IsControlCharacter(unit)) return false;
    TypeAhead* state = &rec->extra.typeAhead;
    WCHAR wide[2];
    int units = 0;
    if (IS_HIGH_SURROGATE(unit)) {
        state->highSurrogate = unit;
        return true;
    }
    if (IS_LOW_SURROGATE(unit)) {
        // Without its first half it stands for nothing.
        if (!state->highSurrogate) return true;
        wide[units++] = (WCHAR)state->highSurrogate;
    }
    state->highSurrogate = 0;
    wide[units++] = (WCHAR)unit;
    // The character in the code page the names are in; one the code page
    // lacks is in no name.
    char bytes[8];
    const bool utf8 = GetACP() == CP_UTF8;
    BOOL lacking = FALSE;
    int count = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, units, bytes, sizeof bytes, nullptr,
                                    utf8 ? nullptr : &lacking);
    if (count > 0 && !lacking) FindTyped(rec, bytes, (size_t)count);
    return true;
}
