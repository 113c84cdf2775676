// The viewer program: opens an archive (or the demo archive) with the kit's
// filters, shows it with the engine and feeds the engine the filter's chunks
// from idle time; or, with a scripted option, reads the whole archive, runs the
// actions asked for and exits.
#include <windows.h>
#include <stdlib.h>
#include <stdio.h>

#include <string>

#include "host/viewer/elapsed.h"
#include "host/viewer/resource_ids.h"
#include "host/viewer/viewer_app.h"
#include "host/viewer/viewer_script.h"
#include "vovav/protocol.h"

namespace {

void WriteHandle(DWORD which, const std::string& text) {
    HANDLE h = GetStdHandle(which);
    if (!h || h == INVALID_HANDLE_VALUE) return;
    size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        DWORD n = (DWORD)(text.size() - done > 65536 ? 65536 : text.size() - done);
        if (!WriteFile(h, text.data() + done, n, &written, nullptr) || written == 0) return;
        done += written;
    }
}

// Keys of the frame's menus work while the focus is in the frame or the view;
// Tab from the frame gives the focus back to the view.
bool PreTranslate(ViewerApp* app, MSG* m) {
    HWND frame = app->view.frame;
    if (!frame || !m->hwnd) return false;
    HWND root = GetAncestor(m->hwnd, GA_ROOT);
    // Esc closes a text window of an extracted entry.
    if (m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE && IsTextWindow(root)) {
        PostMessageA(root, WM_CLOSE, 0, 0);
        return true;
    }
    // The print preview takes its keys wherever its focus is (a button).
    if (m->message == WM_KEYDOWN && IsPreviewWindow(root) && m->hwnd != root) {
        SendMessageA(root, WM_KEYDOWN, m->wParam, m->lParam);
        return true;
    }
    if (root != frame) return false;
    // Tab from the frame or the folder tree goes to the view.
    bool fromTree = app->pane.shown && m->hwnd == app->pane.tree;
    if (m->message == WM_KEYDOWN && m->wParam == VK_TAB && (m->hwnd == frame || fromTree) && app->view.display) {
        SetFocus(app->view.display);
        return true;
    }
    // The find box keeps its keys (Ctrl+C copies its text), but for Enter, Esc and Tab.
    if (m->hwnd == app->find.box) return FindBoxKey(app, m);
    return app->accelerators && TranslateAcceleratorW(frame, app->accelerators, m);
}

// A slice ends after this long, or once this many chunks are there for the
// engine to list.
enum : DWORD { READ_SLICE_MS = 25, SLICE_STEP_CHUNKS = 2, SLICE_CHUNKS = 32 };
// Within a slice the input is looked at between the filter's steps, but at
// most this often: each look is a round trip to the system, and a step takes
// a fraction of a millisecond.
enum : DWORD { INPUT_LOOK_MS = 2 };
// While the archive is read, the status line is written and the scroll bars
// are drawn again at most this often, and once more when the read ends: each
// time costs 15-30 milliseconds of drawing (a themed bar and status line), as
// much as a slice of reading, so that this keeps the drawing to about a
// twentieth of the read. A read of a second shows its first entries, two
// updates and its end.
enum : DWORD { SHOW_INTERVAL_MS = 400 };

bool InputWaiting() { return (HIWORD(GetQueueStatus(QS_INPUT)) & QS_INPUT) != 0; }

// Lets the filter read in small steps for a slice of time, until input
// arrives, or, while the list is empty, until the first entries are there;
// answers the chunks made, for the engine to take in one message.
uint32_t ProduceSlice(HostView* v, bool empty) {
    LARGE_INTEGER sliceStart, lastInputLook;
    QueryPerformanceCounter(&sliceStart);
    lastInputLook = sliceStart;
    uint32_t made = 0;
    for (;;) {
        made += ProduceQuietly(v, SLICE_STEP_CHUNKS);
        if (!v->producing || (empty && made > 0) || made >= SLICE_CHUNKS || MillisecondsSince(sliceStart) >= READ_SLICE_MS)
            break;
        if (MillisecondsSince(lastInputLook) >= INPUT_LOOK_MS) {
            QueryPerformanceCounter(&lastInputLook);
            if (InputWaiting()) break;
        }
    }
    return made;
}

bool ListEmpty(ViewerApp* app) { return SendMessageA(EngineListBox(app), LB_GETCOUNT, 0, 0) <= 0; }

// The archive is read in idle time, one step between two looks at the input,
// so that keys and clicks are answered within a step: a slice of the
// filter's reading; the engine's listing of what it made; the folder tree's
// taking in the folders met; the status line and the scroll bars (a few times
// a second, and at once for the first entries and when the read ends); the
// tree's drawing.
enum class ReadStep { PRODUCE, LIST, TREE, STATUS, DRAW_TREE };

struct Reading {
    ReadStep step = ReadStep::PRODUCE;
    uint32_t made = 0;    // chunks made by the last slice
    bool empty = false;   // the list was empty before it
    DWORD lastShown = 0;  // when the status line was last brought up to date
    // With --timing: the milliseconds spent drawing while the archive is
    // read (showing the frame, the paints, the status line, the tree).
    ReadDrawing drawing;
};

// Adds the milliseconds since from to *total.
void AddTime(double* total, const LARGE_INTEGER& from) { *total += MillisecondsSince(from); }

void ReadStepOnce(ViewerApp* app, Reading* r) {
    HostView& v = app->view;
    switch (r->step) {
    case ReadStep::PRODUCE:
        r->empty = ListEmpty(app);
        r->made = ProduceSlice(&v, r->empty);
        r->step = ReadStep::LIST;
        // The first entries are shown as soon as they are there.
        if (!r->empty) break;
        // Fall through.
    case ReadStep::LIST:
        TellEngine(&v, r->made);
        r->made = 0;
        r->step = ReadStep::TREE;
        break;
    case ReadStep::TREE:
        SyncFolderPane(app);
        RestoreFolder(app);
        r->step = ReadStep::STATUS;
        break;
    case ReadStep::STATUS: {
        DWORD now = GetTickCount();
        if (r->empty || !ProductionPending(&v) || now - r->lastShown >= SHOW_INTERVAL_MS) {
            LARGE_INTEGER start;
            QueryPerformanceCounter(&start);
            r->lastShown = now;
            UpdateStatus(app);
            DrawScrollBars(&v);
            AddTime(&r->drawing.totalMs, start);
        }
        r->step = ReadStep::DRAW_TREE;
        break;
    }
    case ReadStep::DRAW_TREE:
        // While the queue never runs dry, the tree's paint would wait for
        // the end of the read.
        if (app->pane.shown) {
            LARGE_INTEGER start;
            QueryPerformanceCounter(&start);
            UpdateWindow(app->pane.tree);
            AddTime(&r->drawing.totalMs, start);
        }
        r->step = ReadStep::PRODUCE;
        break;
    }
}

bool StillReading(ViewerApp* app) { return ProductionPending(&app->view) || FolderPaneBehind(app); }

// Shows the frame. The first slice of reading comes before, so that the window
// is drawn once with the first entries rather than empty and again a moment
// later (its themed scroll bars and status line take milliseconds to draw).
// Answers whether the archive was being read.
bool ShowFrame(ViewerApp* app, int show, Reading* r) {
    bool reading = StillReading(app);
    if (reading) {
        while (r->step != ReadStep::STATUS) ReadStepOnce(app, r);
        UpdateStatus(app);
        r->lastShown = GetTickCount();
        r->step = ReadStep::PRODUCE;
    }
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    ShowWindow(app->view.frame, show);
    UpdateWindow(app->view.frame);
    AddTime(&r->drawing.showMs, start);
    r->drawing.totalMs = r->drawing.showMs;
    return reading;
}

int RunInteractive(ViewerApp* app, int show) {
    // While the archive is read: the longest time between two looks at the input.
    double longestWait = 0;
    Reading reading;
    bool wasReading = ShowFrame(app, show, &reading);
    LARGE_INTEGER lastLook;
    QueryPerformanceCounter(&lastLook);
    for (;;) {
        if (app->view.timing) {
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            if (wasReading && Milliseconds(lastLook, now) > longestWait) longestWait = Milliseconds(lastLook, now);
            lastLook = now;
        }
        MSG m;
        // Taken as Unicode, so that a typed character comes whole to a window
        // that takes it so (the engine's list), whatever the code page.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) return (int)m.wParam;
            if (PreTranslate(app, &m)) continue;
            TranslateMessage(&m);
            bool paint = wasReading && m.message == WM_PAINT;
            LARGE_INTEGER start;
            if (paint) QueryPerformanceCounter(&start);
            DispatchMessageW(&m);
            if (paint) AddTime(&reading.drawing.totalMs, start);
        }
        // The folder tree may still be taking in the last folders read, and
        // a step begun is taken to its end.
        if (StillReading(app) || reading.step != ReadStep::PRODUCE) {
            ReadStepOnce(app, &reading);
            wasReading = true;
            continue;
        }
        if (wasReading) NoteArchiveRead(app, longestWait, &reading.drawing);
        wasReading = false;
        longestWait = 0;
        reading.drawing = ReadDrawing();
        WaitMessage();
    }
}

}  // namespace

void WriteStdout(const std::string& text) { WriteHandle(STD_OUTPUT_HANDLE, text); }
void WriteStderr(const std::string& text) { WriteHandle(STD_ERROR_HANDLE, text); }

void StartArchiveTiming(ViewerApp* app) {
    QueryPerformanceCounter(&app->archiveOpened);
    app->readNoted = false;
}

void NoteArchiveRead(ViewerApp* app, double longestWaitMs, const ReadDrawing* drawing) {
    if (!app->view.timing || app->readNoted) return;
    app->readNoted = true;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    char line[200];
    int n = snprintf(line, sizeof line, "timing: archive read with its tree %.1f ms after it was opened",
                     Milliseconds(app->archiveOpened, now));
    if (longestWaitMs >= 0 && n > 0 && (size_t)n < sizeof line)
        snprintf(line + n, sizeof line - (size_t)n, "; the input waited at most %.1f ms meanwhile", longestWaitMs);
    WriteStderr(std::string(line) + "\n");
    if (!drawing) return;
    snprintf(line, sizeof line, "timing: drawing the window took %.1f ms of it, showing it first %.1f ms\n",
             drawing->totalMs, drawing->showMs);
    WriteStderr(line);
}

void Report(ViewerApp* app, const std::string& text, UINT icon) {
    if (app->scripted) {
        WriteStderr(text + "\n");
        return;
    }
    MessageBoxA(app->view.frame, text.c_str(), "Archive Viewer", MB_OK | icon);
}

namespace {

int RunViewer(HINSTANCE instance, int show) {
    ViewerApp* app = &App();
    QueryPerformanceCounter(&app->view.started);
    app->instance = instance;
    ViewerOptions options;
    std::string error;
    if (!ParseViewerOptions(__argc, __argv, &options, &error)) {
        WriteStderr(error + "\n" + ViewerUsage());
        return 2;
    }
    if (options.help) {
        WriteStdout(ViewerUsage());
        return 0;
    }
    if (options.version) {
        WriteStdout(ViewerVersionLine() + "\n" VOVAV_COPYRIGHT_TEXT "\n");
        return 0;
    }
    app->scripted = options.Scripted();
    app->unseen = options.Unseen();
    app->trace = options.trace;
    app->view.timing = options.timing;

    if (!LoadEngine(&app->view, &error)) {
        Report(app, error, MB_ICONSTOP);
        return 2;
    }
    if (options.archive.empty()) {
        app->archive = CHKitOpenDemo(options.demoEntries);
    } else {
        app->view.archivePath = options.archive;
        app->archive = CHKitOpenArchive(options.archive.c_str());
        if (!app->archive) {
            Report(app, options.archive + " is not an archive that this viewer can read.", MB_ICONSTOP);
            return 2;
        }
        if (!app->scripted) RememberRecent(app, options.archive);
    }
    if (!app->archive) {
        Report(app, "The demo archive could not be made.", MB_ICONSTOP);
        return 2;
    }
    if (options.sortOrder) SetOptionValue(&app->view, OPT_ARCSORT, options.sortOrder);
    if (!RegisterViewerClasses(instance) || !CreateViewerWindows(app, &error)) {
        Report(app, error.empty() ? "The viewer could not start." : error, MB_ICONSTOP);
        CloseViewer(app);
        CHKitDestroyDocument(app->archive);
        return 2;
    }
    app->accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_VIEWER_ACCEL));

    int code;
    if (app->scripted) {
        StartDialogAnswers(app);
        // Only a screenshot needs the window on the screen.
        if (!options.screenshot.empty()) {
            ShowWindow(app->view.frame, SW_SHOWNORMAL);
            UpdateWindow(app->view.frame);
        }
        code = RunScript(app, options);
        StopDialogAnswers();
        // A run that leaves no extracted copy to remove ends with its process
        // as it is: the system takes the windows, the engine's view and the
        // open archive down at once, where closing them one by one (the list
        // box hands back every line) took as long as listing a tenth of a
        // big archive. Nothing of them outlives the process either way.
        if (NothingLeftToRemove(app)) return code;
        CloseViewer(app);
    } else {
        code = RunInteractive(app, show);
        CloseViewer(app);
    }
    CHKitDestroyDocument(app->archive);
    // The extracted copies, archives opened from entries among them, once
    // nothing reads them.
    RemoveTempCopies(app);
    return code;
}

// The exit code also goes into the file that VOVAV_VIEWER_STATUS names, when
// it is set: a viewer that was killed or crashed never writes it, so whoever
// started it can tell that from an exit status that says nothing (a process
// ended from outside may report 0).
void WriteExitStatus(int code) {
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("VOVAV_VIEWER_STATUS", path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    std::string text = std::to_string(code) + "\n";
    DWORD written = 0;
    WriteFile(f, text.data(), (DWORD)text.size(), &written, nullptr);
    CloseHandle(f);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    int code = RunViewer(instance, show);
    WriteExitStatus(code);
    return code;
}
