// Helpers for the scrolling and layout tests: a display height that holds an
// exact number of list lines, the engine's view of the platform version steered
// to either scroll-bar mode, and the scroll notifications of one direction.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/wine/host_bed.h"
#include "tests/wine/iat_patch.h"

enum class BarMode { PageSize, RangeOnly };

inline const char* ModeName(BarMode mode) { return mode == BarMode::PageSize ? "page-size" : "range-only"; }

// The line height the engine pages by (its font's height + 4), learnt once from
// a view opened for the purpose.
inline int ListLineHeight() {
    static int height = 0;
    if (!height) {
        HostBed probe;
        probe.Open();
        height = probe.rec()->itemHeight;
    }
    return height;
}

// A display height with room for `lines` whole lines and part of one more.
inline int HeightForLines(int lines) { return lines * ListLineHeight() + ListLineHeight() / 2; }

inline std::vector<TestEntry> NumberedEntries(int count) {
    std::vector<TestEntry> entries;
    for (int i = 0; i < count; i++) {
        TestEntry e;
        e.name = "entry" + std::to_string(i);
        entries.push_back(e);
    }
    return entries;
}

// Makes the engine's GetVersion answer with a value of the chosen mode's
// platform family for as long as the object lives.
class VersionPatch {
public:
    explicit VersionPatch(BarMode mode)
        : patch_(EngineModule(), "kernel32.dll", "GetVersion", (void*)(mode == BarMode::PageSize ? PageSize : RangeOnly)) {}
    bool ok() const { return patch_.ok(); }

private:
    static DWORD WINAPI PageSize() { return 0xC3B60004; }   // version 4.0, both top bits set
    static DWORD WINAPI RangeOnly() { return 0x1DB10106; }  // version 6.1, top bits clear
    ImportPatch patch_;
};

inline bool IsVertNote(UINT msg) { return msg >= DEN_VSCROLLPOS && msg <= DEN_VSCROLLENABLE; }
inline bool IsHorzNote(UINT msg) { return msg >= DEN_HSCROLLPOS && msg <= DEN_HSCROLLENABLE; }

// The notifications of one direction as (message, lParam) pairs, in order.
typedef std::vector<std::pair<UINT, LPARAM>> NoteList;
inline NoteList VertNotes(const HostBed& bed) {
    NoteList out;
    for (const Notification& n : bed.notes)
        if (IsVertNote(n.msg)) out.push_back({n.msg, n.lParam});
    return out;
}
inline NoteList HorzNotes(const HostBed& bed) {
    NoteList out;
    for (const Notification& n : bed.notes)
        if (IsHorzNote(n.msg)) out.push_back({n.msg, n.lParam});
    return out;
}

// A new display size as the host hands it over with DEM_SIZE.
inline void SendSize(HostBed& bed, int left, int top, int right, int bottom) {
    RECT r = {left, top, right, bottom};
    bed.Send(DEM_SIZE, 0, (LPARAM)&r);
}

inline SCROLLINFO BarInfo(HWND window, int bar) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window, bar, &info);
    return info;
}
