// Listing speed: opens a view on a generated section of 32,767 entries in each
// sort order and times it against a bare sorted owner-drawn list box that reads
// its keys from memory, measured in the same process; and against the same list
// box whose comparisons also take and give back the locks that an entry lookup
// must show (field buffer, chunk table, the entry's chunk, for each of the two
// entries), which is the floor for a listing that reads its keys through
// lookups.
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/wine/host_bed.h"

namespace {

// 32,767 is the largest int16_t, and entry numbers run from 0 to 32,766, so the first number of
// each chunk still fits the int16_t that FillSection passes on.
const int kEntries = 32767;
// 32,767 entries at 50 a chunk make 655 full chunks and a last one of 17, entries 32,750 to
// 32,766; the loops over chunks therefore also stop at kEntries.
const int kPerChunk = 50;

struct Key {
    std::string name;
    uint32_t size;
    uint16_t date, time;
};

// The seed is fixed, so repeated runs of the program sort the same keys and their times can be
// compared.
std::vector<Key> MakeKeys() {
    std::vector<Key> keys(kEntries);
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        // Drops the low eight bits, which repeat with short periods in a generator modulo a power
        // of two, and keeps the other 24.
        return (seed >> 8) & 0xFFFFFF;
    };
    for (Key& k : keys) {
        int length = 6 + next() % 10;
        for (int i = 0; i < length; i++) k.name += (char)('a' + next() % 26);
        k.name += ".dat";
        k.size = next() * 37;
        // Packed as a DOS date: years since 1980 from bit 9, month from bit 5, then the day. Years
        // 10 to 39 give 1990 to 2019, and days stop at 28 so that every month has them. With the
        // year on top, comparing the plain numbers orders by date.
        k.date = (uint16_t)(((10 + next() % 30) << 9) | ((1 + next() % 12) << 5) | (1 + next() % 28));
        // Packed as a DOS time: hours from bit 11, minutes from bit 5, then units of two seconds,
        // hence 0 to 29.
        k.time = (uint16_t)(((next() % 24) << 11) | ((next() % 60) << 5) | (next() % 30));
    }
    return keys;
}

double Now() {
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return (double)c.QuadPart / (double)f.QuadPart;
}

// --- The baseline: a sorted owner-drawn list box comparing keys in memory.
const std::vector<Key>* g_keys;
// This and the other globals carry RunBaseline's arguments to BaselineProc, which the list box
// calls through window messages; they must be set before the list box gets its first line.
uint32_t g_order;
long g_baselineCompares;

// The movable blocks that the locking baseline locks as a lookup does.
struct LookupBlocks {
    HGLOBAL field = nullptr, table = nullptr;
    std::vector<HGLOBAL> chunks;
};
LookupBlocks* g_locks;  // null: the plain baseline

// Entry 120 lies in chunk 120 / 50 = 2. Each lock is paired with an unlock, so the lock counts are
// back at zero after every call.
void LockAsALookup(uint32_t entry) {
    HGLOBAL chunk = g_locks->chunks[entry / kPerChunk];
    volatile uint8_t* f = (uint8_t*)GlobalLock(g_locks->field);
    volatile uint8_t* t = (uint8_t*)GlobalLock(g_locks->table);
    volatile uint8_t* c = (uint8_t*)GlobalLock(chunk);
    // Touches all three blocks through volatile pointers, so the compiler cannot drop the accesses
    // and leave bare locks.
    f[0] = t[0] + c[0];
    GlobalUnlock(g_locks->field);
    GlobalUnlock(g_locks->table);
    GlobalUnlock(chunk);
}

LRESULT CALLBACK BaselineProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMPAREITEM) {
        g_baselineCompares++;
        const COMPAREITEMSTRUCT* c = (const COMPAREITEMSTRUCT*)lParam;
        // Internal order compares the entry numbers themselves and needs no lookup, so for it the
        // locking baseline does the same work as the plain one.
        if (g_locks && g_order != SORT_INTERNAL) {
            LockAsALookup((uint32_t)c->itemData1);
            LockAsALookup((uint32_t)c->itemData2);
        }
        const Key& a = (*g_keys)[c->itemData1];
        const Key& b = (*g_keys)[c->itemData2];
        int32_t ia = (int32_t)c->itemData1, ib = (int32_t)c->itemData2;
        switch (g_order) {
        case SORT_NAME: {
            // lstrcmpA compares by the user's locale, not by byte value; its result is brought to
            // the -1, 0 or 1 that WM_COMPAREITEM expects.
            int r = lstrcmpA(a.name.c_str(), b.name.c_str());
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        case SORT_SIZE: return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
        case SORT_DATETIME:
            // The time decides only between equal dates.
            if (a.date != b.date) return a.date < b.date ? -1 : 1;
            return a.time < b.time ? -1 : (a.time > b.time ? 1 : 0);
        default: return ia < ib ? -1 : (ia > ib ? 1 : 0);
        }
    }
    // A list box with fixed-height owner-drawn lines asks this while it is being created, so the
    // host's procedure must answer before any line is added.
    if (msg == WM_MEASUREITEM) {
        ((MEASUREITEMSTRUCT*)lParam)->itemHeight = 17;
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        const DRAWITEMSTRUCT* d = (const DRAWITEMSTRUCT*)lParam;
        // An empty list box can ask for its focus to be drawn with item -1; there is no entry
        // behind it to index the keys with.
        if (d->itemID != (UINT)-1) {
            const Key& k = (*g_keys)[d->itemData];
            RECT r = d->rcItem;
            FillRect(d->hDC, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
            DrawTextA(d->hDC, k.name.c_str(), -1, &r, DT_NOPREFIX);
        }
        return TRUE;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Whether the windows are on screen (every chunk repaints the visible lines) or
// hidden (the listing work alone).
bool g_onScreen = true;

// Returns the seconds that creating and filling the list box took and stores the number of
// comparisons in compares. Without locks it is the plain baseline. The keys must outlive the call,
// as BaselineProc reads them through a pointer.
double RunBaseline(uint32_t order, const std::vector<Key>& keys, long* compares, LookupBlocks* locks = nullptr) {
    // A window class can be registered only once in a process, while this function runs many
    // times.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = BaselineProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "BaselineHost";
        RegisterClassA(&wc);
        registered = true;
    }
    g_keys = &keys;
    g_order = order;
    g_locks = locks;
    g_baselineCompares = 0;
    HWND host = CreateWindowExA(0, "BaselineHost", "", WS_POPUP | (g_onScreen ? WS_VISIBLE : 0), 0, 0, 820, 440, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    double start = Now();
    // The style lacks LBS_HASSTRINGS, so the number given to LB_ADDSTRING is kept as the line's
    // item data and comes back as itemData1 or itemData2. The clock already runs, so creating the
    // list box counts.
    HWND list = CreateWindowExA(0, "LISTBOX", "", 0x54000D13, 0, 0, 800, 400, host, (HMENU)23,
                                GetModuleHandleA(nullptr), nullptr);
    for (int first = 0; first < kEntries; first += kPerChunk) {
        // Redrawing is off while a chunk goes in, so the list paints once per chunk and not once
        // per line.
        SendMessageA(list, WM_SETREDRAW, FALSE, 0);
        for (int e = first; e < first + kPerChunk && e < kEntries; e++) SendMessageA(list, LB_ADDSTRING, 0, e);
        SendMessageA(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
        // Paints at once instead of when the message queue is next emptied, so that the painting
        // falls inside the measured time. With a hidden host nothing is painted.
        UpdateWindow(list);
    }
    double elapsed = Now() - start;
    *compares = g_baselineCompares;
    // Also destroys the list box, its child; the time was taken before, so tearing down is not
    // counted.
    DestroyWindow(host);
    return elapsed;
}

// --- The engine.

// The generated section, complete, in chunks of kPerChunk entries.
void FillSection(HostBed& bed, const std::vector<Key>& keys) {
    for (int first = 0; first < kEntries; first += kPerChunk) {
        std::vector<TestEntry> chunk;
        for (int e = first; e < first + kPerChunk && e < kEntries; e++) {
            TestEntry t;
            t.name = keys[e].name;
            t.size = keys[e].size;
            t.date = keys[e].date;
            t.time = keys[e].time;
            t.code = e % 6;
            t.path = "some/dir";
            chunk.push_back(t);
        }
        bed.AddChunk(chunk, (int16_t)first);
    }
    bed.SetSectionFlags(1);
}

// Only DEM_OPENDISPLAY is timed; making the bed, filling the section and closing stay outside the
// clock.
double RunEngine(uint32_t order, const std::vector<Key>& keys, long* compares) {
    HostBed bed(800, 400);
    if (!g_onScreen) ShowWindow(bed.parent(), SW_HIDE);
    FillSection(bed, keys);
    g_bedCompareMessages = 0;
    bed.SetOption(OPT_ARCSORT, order);
    double start = Now();
    bed.Send(DEM_OPENDISPLAY);
    double elapsed = Now() - start;
    *compares = g_bedCompareMessages;
    // The count is checked as soon as the message returns, because the time means something only
    // if the whole listing happened within it. A short list is reported, but its time is still
    // returned.
    if ((int)SendMessageA(bed.listBox(), LB_GETCOUNT, 0, 0) != kEntries) fprintf(stderr, "listing incomplete\n");
    bed.Close();
    return elapsed;
}

// The cost of one comparison answered by DEProc, called directly.
double DirectCompareCost(uint32_t order, const std::vector<Key>& keys) {
    HostBed bed(800, 400);
    FillSection(bed, keys);
    // Opens in internal order and changes only the record's sort order afterwards, so the lines
    // are not sorted again and the loop measures the comparison for the requested order alone.
    bed.Open(SORT_INTERNAL);
    bed.rec()->sortOrder = order;
    COMPAREITEMSTRUCT c = {};
    c.CtlType = ODT_LISTBOX;
    const int n = 200000;
    double start = Now();
    for (int i = 0; i < n; i++) {
        // Multiplying by two different primes scatters the pairs: i = 1 compares entries 7,919 and
        // 6,428, in chunks 158 and 128, and i = 2 moves on to other chunks. The products are
        // unsigned, so overflow wraps harmlessly.
        c.itemData1 = (uint32_t)(i * 7919u) % kEntries;
        c.itemData2 = (uint32_t)(i * 104729u) % kEntries;
        bed.Send(WM_COMPAREITEM, 0, (LPARAM)&c);
    }
    double each = (Now() - start) / n;
    bed.Close();
    return each;
}

// Sorts its own copy. With an even number of values it takes the upper of the middle two, for four
// the third smallest; the vector must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The first argument is the number of runs per order; a second one, whatever it says, skips
    // the tables and leaves the direct comparison cost and the memory line.
    int runs = argc > 1 ? atoi(argv[1]) : 3;
    bool compareOnly = argc > 2;
    if (!EngineProc()) {
        fprintf(stderr, "VOVAV.dll not loaded\n");
        return 1;
    }
    std::vector<Key> keys = MakeKeys();
    struct Order {
        uint32_t value;
        const char* name;
        // The wanted limit for the ratio of engine to plain baseline; it is only printed beside
        // the ratio and does not affect the exit code.
        double target;
    } orders[] = {{SORT_NAME, "name", 1.5}, {SORT_SIZE, "size", 3.0}, {SORT_DATETIME, "date", 3.0},
                  {SORT_INTERNAL, "internal", 1.5}};
    LookupBlocks locking;
    locking.field = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1280);
    locking.table = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (kEntries / kPerChunk + 1) * 40);
    // The bound is inclusive because of the partly filled last chunk: 32,766 / 50 = 655, so
    // indexes 0 to 655 need 656 blocks.
    for (int c = 0; c <= kEntries / kPerChunk; c++) locking.chunks.push_back(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4096));
    for (int pass = 0; pass < 2 && !compareOnly; pass++) {
        g_onScreen = pass == 0;
        printf("%s: entries %d, %d per chunk, %d runs each, median times\n",
               g_onScreen ? "on screen (each chunk repaints the visible lines)" : "hidden (listing work alone)",
               kEntries, kPerChunk, runs);
        printf("%-9s %10s %10s %7s %7s %12s %12s %12s %7s\n", "order", "engine s", "base s", "ratio", "target",
               "engine cmp", "base cmp", "locking s", "ratio");
        for (const Order& o : orders) {
            std::vector<double> engine, base, locked;
            long engineCompares = 0, baseCompares = 0, lockedCompares = 0;
            // The three kinds take turns within a run, so a slow spell of the machine does not
            // fall on one of them alone. The comparison counts are overwritten each time and show
            // the last run.
            for (int i = 0; i < runs; i++) {
                engine.push_back(RunEngine(o.value, keys, &engineCompares));
                base.push_back(RunBaseline(o.value, keys, &baseCompares));
                locked.push_back(RunBaseline(o.value, keys, &lockedCompares, &locking));
            }
            double e = Median(engine), b = Median(base), l = Median(locked);
            printf("%-9s %10.3f %10.3f %7.2f %7.1f %12ld %12ld %12.3f %7.2f\n", o.name, e, b, e / b, o.target,
                   engineCompares, baseCompares, l, e / l);
            // A row can take long to measure; flushing shows it at once even when the output is
            // redirected.
            fflush(stdout);
        }
    }
    // The last baseline window is gone by now, so nothing locks these blocks any more;
    // DirectCompareCost goes through the engine.
    for (HGLOBAL c : locking.chunks) GlobalFree(c);
    GlobalFree(locking.field);
    GlobalFree(locking.table);
    // C++ leaves the order of the three calls open, which does not matter as each opens a bed of
    // its own. The costs come in seconds and are scaled to microseconds.
    printf("one comparison through DEProc: name %.2f us, size %.2f us, date %.2f us\n",
           DirectCompareCost(SORT_NAME, keys) * 1e6, DirectCompareCost(SORT_SIZE, keys) * 1e6,
           DirectCompareCost(SORT_DATETIME, keys) * 1e6);
    // The peak covers the whole process: the keys, the baselines and the engine together.
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    printf("peak working set %.1f MiB\n", pmc.PeakWorkingSetSize / (1024.0 * 1024.0));
    return 0;
}
