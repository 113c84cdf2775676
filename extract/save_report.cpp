// The report of a running save command: counts, the entries not saved with
// their reasons, the answer for all files at the overwrite question, and the
// one message (or the host's notification) at the end.
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include <unordered_set>

#include "base/display_record.h"
#include "base/engine_module.h"
#include "extract/command_state.h"
#include "extract/file_name_rules.h"
#include "extract/file_names.h"
#include "extract/save_report.h"
#include "model/entry_access.h"
#include "resources/resource_ids.h"
#include "vovav/process_code_page.h"
#include "vovav/protocol.h"
#include "vovav/visible_text.h"

enum : uint32_t {
    REASON_SIZE = 79 + MAX_PATH + 2,     // a message text with a path behind it
    REPORT_BOX_LINES = 20,               // entries named in the message; the rest are counted
    REPORT_NAME_SHOWN = 200,             // bytes of an entry's name in the message, cut beyond
    REPORT_LINE_SIZE = REPORT_NAME_SHOWN + 8 + REASON_SIZE,
    REPORT_BOX_SIZE = 160 + REPORT_BOX_LINES * REPORT_LINE_SIZE + 80,
    ENTRY_TEXT_SIZE = 2 * 256 + 2,       // directory, backslash, name
};

static struct {
    bool active;
    uint32_t entries, saved, kept, failed;
    uint32_t overwrite;
    uint32_t doneBefore, wholeCount, current;
    bool noted, keptNoted;
    char reason[REASON_SIZE];
    // "directory\name<TAB>reason<CR><LF>" per entry not saved.
    char* failures;
    size_t length, capacity;
    // The first entries not saved as the message names them.
    char box[REPORT_BOX_LINES][REPORT_LINE_SIZE];
} g_run;

// The files this save made, so that a file already at an entry's output path
// can be told apart: there before the save (the user is asked), or made by an
// earlier entry of the archive. The volume takes names that differ only in
// letter case for one file, so each path is kept twice, as 64-bit digests:
// as spelled and with its letters folded to capitals. A save in parts (the
// host's whole save, OPT_ARCTARGET) keeps them from part to part.
static struct {
    std::unordered_set<uint64_t> spelled, folded;
} g_made;

static void ForgetMadeFiles() {
    std::unordered_set<uint64_t>().swap(g_made.spelled);
    std::unordered_set<uint64_t>().swap(g_made.folded);
}

enum : uint64_t { DIGEST_BASIS = 14695981039346656037ull, DIGEST_PRIME = 1099511628211ull };

static uint64_t Digest(const void* bytes, size_t n) {
    uint64_t h = DIGEST_BASIS;
    for (size_t i = 0; i < n; i++) h = (h ^ ((const uint8_t*)bytes)[i]) * DIGEST_PRIME;
    return h;
}

// The digests of a path as spelled and as the volume compares it. A path of
// ASCII alone, as most are, is folded in the same pass: its characters are
// the same in every code page and their capitals are A to Z, so the folded
// digest is that of the converted and folded wide text without converting.
static void PathDigests(const char* path, uint64_t* spelled, uint64_t* folded) {
    uint64_t h = DIGEST_BASIS, f = DIGEST_BASIS;
    size_t length = 0;
    bool ascii = true;
    for (const uint8_t* p = (const uint8_t*)path; *p; p++, length++) {
        uint8_t c = *p;
        ascii = ascii && c < 0x80;
        h = (h ^ c) * DIGEST_PRIME;
        uint8_t upper = c >= 'a' && c <= 'z' ? (uint8_t)(c - 'a' + 'A') : c;
        // The wide character's two bytes, low first: the high one is 0.
        f = ((f ^ upper) * DIGEST_PRIME) * DIGEST_PRIME;
    }
    *spelled = h;
    if (ascii && length > 0) {
        *folded = f;
        return;
    }
    wchar_t wide[MAX_OUTPUT_PATH + 1];
    int n = MultiByteToWideChar(CP_ACP, 0, path, (int)length, wide, MAX_OUTPUT_PATH);
    if (n <= 0) {
        *folded = *spelled;
        return;
    }
    CharUpperBuffW(wide, (DWORD)n);
    *folded = Digest(wide, (size_t)n * sizeof *wide);
}

MadeFile FileMadeBySave(const char* path) {
    if (!g_run.active) return MADE_BEFORE;
    uint64_t spelled, folded;
    PathDigests(path, &spelled, &folded);
    if (g_made.spelled.count(spelled)) return MADE_SAME_PATH;
    return g_made.folded.count(folded) ? MADE_OTHER_CASE : MADE_BEFORE;
}

void NoteFileMade(const char* path) {
    if (!g_run.active) return;
    uint64_t spelled, folded;
    PathDigests(path, &spelled, &folded);
    g_made.spelled.insert(spelled);
    g_made.folded.insert(folded);
}

static void FreeFailures() {
    free(g_run.failures);
    g_run.failures = nullptr;
    g_run.length = g_run.capacity = 0;
}

void BeginSaveRun(uint32_t entries, const SaveTarget* given) {
    FreeFailures();
    memset(&g_run, 0, sizeof g_run);
    g_run.active = true;
    g_run.entries = entries;
    if (!given || given->doneBefore == 0) ForgetMadeFiles();
    if (given) {
        if (given->overwrite == OVERWRITE_ALL || given->overwrite == OVERWRITE_NONE) g_run.overwrite = given->overwrite;
        g_run.doneBefore = given->doneBefore;
        g_run.wholeCount = given->wholeCount;
    }
}

bool SaveRunActive() { return g_run.active; }

void NoteEntryFailure(const char* reason) {
    if (!g_run.active || g_run.noted) return;
    g_run.noted = true;
    CopyBoundedText(g_run.reason, sizeof g_run.reason, reason ? reason : "", ProcessCodePage());
}

void NoteEntryKept() {
    if (g_run.active) g_run.keptNoted = true;
}

uint32_t SaveRunOverwrite() { return g_run.active ? g_run.overwrite : OVERWRITE_ASK; }

void SetSaveRunOverwrite(uint32_t overwrite) {
    if (g_run.active) g_run.overwrite = overwrite;
}

void SaveRunPosition(uint32_t* current, uint32_t* whole) {
    *current = g_run.doneBefore + g_run.current + 1;
    *whole = g_run.wholeCount ? g_run.wholeCount : g_run.doneBefore + g_run.entries;
    if (*current > *whole) *whole = *current;
}

static bool Append(const char* text, size_t n) {
    if (g_run.length + n + 1 > g_run.capacity) {
        size_t capacity = g_run.capacity ? g_run.capacity * 2 : 4096;
        while (capacity < g_run.length + n + 1) capacity *= 2;
        char* grown = (char*)realloc(g_run.failures, capacity);
        if (!grown) return false;
        g_run.failures = grown;
        g_run.capacity = capacity;
    }
    memcpy(g_run.failures + g_run.length, text, n);
    g_run.length += n;
    g_run.failures[g_run.length] = 0;
    return true;
}

// The entry's directory and name as saved paths show them: "docs\old\a.txt".
static void EntryText(ArchiveDisplay* rec, char out[ENTRY_TEXT_SIZE]) {
    EntryLookup lookup;
    LocateEntry(rec->curEntry, rec, &lookup);
    char dir[256] = {0}, name[256] = {0};
    GetEntryField(lookup.range, dir, ARCF_PATH, 1);
    GetEntryField(lookup.range, name, ARCF_NAME, 1);
    ReleaseEntry(rec, &lookup);
    size_t n = strlen(dir);
    for (size_t i = 0; i < n; i++)
        if (dir[i] == '/') dir[i] = '\\';
    while (n > 0 && dir[n - 1] == '\\') dir[--n] = 0;
    out[0] = 0;
    if (n > 0) {
        strcpy(out, dir);
        strcat(out, "\\");
    }
    strcat(out, name);
}

static void NoteFailedEntry(ArchiveDisplay* rec, const char* said) {
    char entry[ENTRY_TEXT_SIZE];
    EntryText(rec, entry);
    // The reason is one line without a tab, so that the entry's record ends at
    // its last tab whatever the name holds.
    char reason[REASON_SIZE];
    CopyBoundedText(reason, sizeof reason, said, ProcessCodePage());
    for (char* c = reason; *c; c++)
        if ((uint8_t)*c < 0x20) *c = ' ';
    Append(entry, strlen(entry)) && Append("\t", 1) && Append(reason, strlen(reason)) && Append("\r\n", 2);
    if (g_run.failed < REPORT_BOX_LINES) {
        // Names as the list shows them: a line break in a name cannot pass for
        // the next line of the message.
        char shown[REPORT_NAME_SHOWN + 1];
        size_t length = ShowHiddenCharacters(ProcessCodePage(), entry, shown, sizeof shown);
        char* line = g_run.box[g_run.failed];
        CopyBoundedText(line, REPORT_LINE_SIZE, shown, ProcessCodePage());
        // A name too long for the message ends in "..." before its reason.
        char whole[VISIBLE_TEXT_SIZE * 2];
        if (length < ShowHiddenCharacters(ProcessCodePage(), entry, whole, sizeof whole))
            AppendWithinCapacity(line, REPORT_LINE_SIZE, "...", ProcessCodePage());
        AppendWithinCapacity(line, REPORT_LINE_SIZE, ": ", ProcessCodePage());
        AppendWithinCapacity(line, REPORT_LINE_SIZE, reason, ProcessCodePage());
    }
    g_run.failed++;
}

bool FinishSaveEntry(ArchiveDisplay* rec, ExtractResult result) {
    bool cancelled = rec->cancelRequested != 0 || result == EXTRACT_CANCELLED;
    if (!cancelled) {
        if (g_run.noted) {
            NoteFailedEntry(rec, g_run.reason);
        } else if (result != EXTRACT_DONE) {
            // Ended without a reason of its own: the entry could not be read.
            char reason[80] = {0};
            LOGetString(STR_SAVE_FAILED, reason, sizeof reason - 1, 0);
            NoteFailedEntry(rec, reason);
        } else if (g_run.keptNoted) {
            g_run.kept++;
        } else {
            g_run.saved++;
        }
        g_run.current++;
    }
    g_run.noted = g_run.keptNoted = false;
    return !cancelled;
}

// The one message of the entries not saved: how many, the first of them with
// their reasons, and how many more.
static void ShowReport(ArchiveDisplay* rec) {
    static char text[REPORT_BOX_SIZE];
    char format[160] = {0};
    if (LoadStringA(g_engineInstance, IDS_SAVE_REPORT, format, sizeof format) <= 0) return;
    wsprintfA(text, format, (unsigned long)g_run.failed, (unsigned long)g_run.entries);
    uint32_t named = g_run.failed < REPORT_BOX_LINES ? g_run.failed : REPORT_BOX_LINES;
    for (uint32_t i = 0; i < named; i++) {
        AppendWithinCapacity(text, sizeof text, "\n", ProcessCodePage());
        AppendWithinCapacity(text, sizeof text, g_run.box[i], ProcessCodePage());
    }
    if (g_run.failed > named && LoadStringA(g_engineInstance, IDS_SAVE_REPORT_MORE, format, sizeof format) > 0) {
        char more[200];
        wsprintfA(more, format, (unsigned long)(g_run.failed - named));
        AppendWithinCapacity(text, sizeof text, "\n", ProcessCodePage());
        AppendWithinCapacity(text, sizeof text, more, ProcessCodePage());
    }
    ShowEngineText(rec, text, MESSAGE_WARNING);
}

void EndSaveRun(ArchiveDisplay* rec, bool stopped) {
    if (!g_run.active) return;
    g_run.active = false;
    SaveReport report;
    memset(&report, 0, sizeof report);
    report.size = SAVE_REPORT_SIZE;
    report.entries = g_run.entries;
    report.saved = g_run.saved;
    report.kept = g_run.kept;
    report.failed = g_run.failed;
    report.stopped = stopped ? 1 : 0;
    report.overwrite = g_run.overwrite;
    report.failures = g_run.failures ? g_run.failures : "";
    CopyBoundedText(report.targetDir, sizeof report.targetDir, rec->targetDir, ProcessCodePage());
    LRESULT told = SendMessageA(GetParent(rec->host.displayWindow), DEN_SAVEREPORT, g_run.failed, (LPARAM)&report);
    if (!told && g_run.failed > 0 && !CommandAbandoned(rec)) ShowReport(rec);
    FreeFailures();
    // The files made are kept only while the host's whole save goes on.
    if (stopped || !g_run.wholeCount || g_run.doneBefore + g_run.entries >= g_run.wholeCount) ForgetMadeFiles();
}

void AbandonSaveRun() {
    g_run.active = false;
    FreeFailures();
    ForgetMadeFiles();
}
