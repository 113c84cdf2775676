// The progress dialog of the save and open commands: a modeless dialog with the
// name of the entry being extracted, a percentage bar and Cancel, and the
// progress callback that the filter calls while it writes an entry.
#include <windows.h>

#include "base/display_record.h"
#include "base/engine_module.h"
#include "extract/command_state.h"
#include "extract/progress_bar.h"
#include "extract/progress_dialog.h"
#include "extract/progress_pace.h"
#include "extract/save_report.h"
#include "resources/resource_ids.h"
#include "vovav/protocol.h"

// What the dialog made by CreateProgressDialog is to show, brought up to date
// at the pace of progress_pace.h. A name or a percentage that comes sooner
// waits here; the dialog's timer shows it when no refresh came in time, so
// that the dialog always ends up showing the latest state. Its controls are
// looked up once: each lookup asks the window server for the dialog's
// children, which costs more than drawing the bar.
static struct {
    HWND dialog;
    HWND nameLine, countLine, bar, wholeBar;
    ProgressPace refreshPace, namePace;
    bool namePending, percentPending;
    uint16_t percent;
    char name[sizeof ArchiveDisplay::extractName + 1];
} g_paced;

// A control of the dialog: of the paced one as it was looked up.
static HWND DialogControl(HWND dialog, int control) {
    if (dialog && dialog == g_paced.dialog) {
        switch (control) {
        case IDC_PROGRESS_NAME: return g_paced.nameLine;
        case IDC_PROGRESS_COUNT: return g_paced.countLine;
        case IDC_PROGRESS_BAR: return g_paced.bar;
        case IDC_PROGRESS_WHOLE: return g_paced.wholeBar;
        }
    }
    return GetDlgItem(dialog, control);
}

enum : UINT_PTR { PACE_TIMER_ID = 1 };

// Milliseconds of the performance counter. The system's tick count can lag
// the real time by as much as a refresh under Wine, where the window server
// brings it up to date only when it wakes, so a refresh would come late.
// The counter's frequency is fixed at boot, so it is asked once.
static uint32_t PaceClock() {
    static LONGLONG perMillisecond = 0;
    if (perMillisecond == 0) {
        LARGE_INTEGER frequency;
        if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return GetTickCount();
        perMillisecond = frequency.QuadPart / 1000 > 0 ? frequency.QuadPart / 1000 : 1;
    }
    LARGE_INTEGER now;
    if (!QueryPerformanceCounter(&now)) return GetTickCount();
    return (uint32_t)(now.QuadPart / perMillisecond);
}

// The dialog of the command that ended last, hidden but kept until the next
// command or a view's close. A window manager that focuses windows by asking
// them (WM_TAKE_FOCUS) may still be asking the dialog when the command ends
// (it picks the dialog once a message box over it closes); a dialog that is
// gone leaves that request unanswered and the keyboard with no window at all,
// while a hidden one answers it by handing the keyboard on to the window that
// has the focus: the view's.
static HWND g_retired;

static const COLORREF kBarRed = RGB(255, 0, 0);
static const COLORREF kBarWhite = RGB(255, 255, 255);

// One part of the bar: the percentage text in its colours, clipped to the part,
// with the part's background filled around it.
static void DrawBarPart(HDC dc, const BarRect& r, COLORREF background, COLORREF text, const BarLayout& bar,
                        int length) {
    RECT part = {r.left, r.top, r.right, r.bottom};
    SetBkColor(dc, background);
    SetTextColor(dc, text);
    ExtTextOutA(dc, bar.textX, bar.textY, ETO_OPAQUE | ETO_CLIPPED, &part, bar.text, length, nullptr);
}

// Paints a bar at once into its frame control; the dialog has no paint
// handler of its own for it.
static void DrawBar(HWND dialog, int control, uint16_t percent) {
    HWND frame = DialogControl(dialog, control);
    if (!frame) return;
    HDC dc = GetDC(frame);
    if (!dc) return;
    RECT client;
    GetClientRect(frame, &client);

    char text[8];
    FormatPercent(text, percent);
    int length = lstrlenA(text);
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, text, length, &extent);

    BarLayout bar = LayoutProgressBar(client.right, client.bottom, percent, extent.cx, extent.cy);
    if (bar.drawFilled) DrawBarPart(dc, bar.filled, kBarRed, kBarWhite, bar, length);
    if (bar.drawRest) DrawBarPart(dc, bar.rest, kBarWhite, kBarRed, bar, length);
    ReleaseDC(frame, dc);
}

// The entry's bar, and during a save the whole command's: its entries done,
// with the entry's own part.
static void DrawPercentBar(HWND dialog, uint16_t percent) {
    DrawBar(dialog, IDC_PROGRESS_BAR, percent);
    if (!SaveRunActive()) return;
    uint32_t current, whole;
    SaveRunPosition(&current, &whole);
    DrawBar(dialog, IDC_PROGRESS_WHOLE, WholeCommandPercent(current, whole, percent));
}

// "12 of 340" during a save: the entry being saved within the whole command.
static void SetCountLine(HWND dialog) {
    if (!SaveRunActive()) return;
    uint32_t current, whole;
    SaveRunPosition(&current, &whole);
    char format[32], text[64];
    if (LoadStringA(g_engineInstance, IDS_PROGRESS_COUNT, format, sizeof format) <= 0) return;
    wsprintfA(text, format, (unsigned long)current, (unsigned long)whole);
    HWND line = DialogControl(dialog, IDC_PROGRESS_COUNT);
    if (line) SendMessageA(line, WM_SETTEXT, 0, (LPARAM)text);
}

static void SetNameLine(HWND dialog, const char* name) {
    HWND line = DialogControl(dialog, IDC_PROGRESS_NAME);
    if (line) SendMessageA(line, WM_SETTEXT, 0, (LPARAM)name);
    SetCountLine(dialog);
}

// Shows what waits for the paced dialog: the name and count lines of a new
// entry, the bars.
static void ShowPending(HWND dialog) {
    if (dialog != g_paced.dialog) return;
    if (g_paced.namePending) {
        g_paced.namePending = false;
        SetNameLine(dialog, g_paced.name);
    }
    if (g_paced.percentPending) {
        g_paced.percentPending = false;
        DrawPercentBar(dialog, g_paced.percent);
    }
}

// The dialog's timer, running while the command does: what waited is shown
// now (a command that waits for the user at a question makes no refresh).
static INT_PTR OnPaceTimer(HWND dialog, WPARAM id) {
    if (id != PACE_TIMER_ID) return FALSE;
    ShowPending(dialog);
    return TRUE;
}

static INT_PTR OnInitDialog(HWND dialog, LPARAM displayWindow) {
    // Each dialog keeps the display window of its own view, which its Cancel
    // reaches whatever other views do meanwhile.
    SetWindowLongPtrA(dialog, DWLP_USER, displayWindow);
    // The template's caption is empty; the dialog says what it is doing.
    char caption[64];
    if (LoadStringA(g_engineInstance, IDS_DECOMPRESSING, caption, sizeof caption) > 0)
        SetWindowTextA(dialog, caption);
    CenterDialog(dialog);
    return FALSE;
}

static INT_PTR OnDialogCommand(HWND dialog, WPARAM wParam) {
    if (LOWORD(wParam) != IDCANCEL) return FALSE;
    // The dialog stays up; the command that owns it closes it.
    HWND target = (HWND)GetWindowLongPtrA(dialog, DWLP_USER);
    if (target) SendMessageA(target, DEM_CANCEL, (WPARAM)dialog, 0);
    return TRUE;
}

static INT_PTR OnSetPercent(HWND dialog, WPARAM wParam) {
    // What the bar shows now is the latest: an older percentage that waited
    // is not drawn over it later.
    if (dialog == g_paced.dialog) {
        g_paced.percent = (uint16_t)wParam;
        g_paced.percentPending = false;
    }
    DrawPercentBar(dialog, (uint16_t)wParam);
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
    return TRUE;
}

static INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch ((uint16_t)msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, lParam);
    case WM_COMMAND: return OnDialogCommand(dialog, wParam);
    case (uint16_t)PDM_SETPERCENT: return OnSetPercent(dialog, wParam);
    case WM_TIMER: return OnPaceTimer(dialog, wParam);
    case WM_NCDESTROY:
        // Destroyed with its owner, say: the handle may soon name another window.
        if (dialog == g_retired) g_retired = nullptr;
        return FALSE;
    default: return FALSE;
    }
}

void DestroyRetiredProgressDialog() {
    HWND dialog = g_retired;
    g_retired = nullptr;
    if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
}

// Takes the dialog off the screen and keeps it as g_retired, cut off from its
// view: its timer stopped, its Cancel reaching no display window.
static void RetireDialog(HWND dialog) {
    KillTimer(dialog, PACE_TIMER_ID);
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    ShowWindow(dialog, SW_HIDE);
    if (dialog == g_retired) return;
    DestroyRetiredProgressDialog();
    g_retired = dialog;
}

uint16_t CreateProgressDialog(ArchiveDisplay* rec) {
    // A dialog left over from an earlier command would otherwise stay on the
    // screen with nothing to close it.
    if (rec->progressDlg && IsWindow(rec->progressDlg)) DestroyWindow(rec->progressDlg);
    DestroyRetiredProgressDialog();
    HWND display = rec->host.displayWindow;
    HWND dialog = CreateDialogParamA(g_engineInstance, PROGRESS_DIALOG_NAME, display, ProgressDlgProc,
                                     (LPARAM)display);
    rec->cancelRequested = 0;
    rec->progressProc = ExtractProgress;
    rec->progressDlg = dialog;
    g_paced = {};
    g_paced.dialog = dialog;
    if (dialog) {
        g_paced.nameLine = GetDlgItem(dialog, IDC_PROGRESS_NAME);
        g_paced.countLine = GetDlgItem(dialog, IDC_PROGRESS_COUNT);
        g_paced.bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
        g_paced.wholeBar = GetDlgItem(dialog, IDC_PROGRESS_WHOLE);
        SetTimer(dialog, PACE_TIMER_ID, PROGRESS_TIMER_MS, nullptr);
    }
    PaceReset(&g_paced.refreshPace);
    PaceReset(&g_paced.namePace);
    return 0;
}

void DestroyProgressDialog(ArchiveDisplay* rec) {
    if (rec->progressDlg == g_paced.dialog) g_paced.dialog = nullptr;
    if (rec->progressDlg && IsWindow(rec->progressDlg)) RetireDialog(rec->progressDlg);
    // Cleared even when the window is already gone (destroyed with its owner), so
    // a handle that the system may give to another window is never used again.
    rec->progressDlg = nullptr;
    rec->busy = 0;
    rec->cancelRequested = 0;
}

int16_t ShowExtractName(ArchiveDisplay* rec) {
    HWND dialog = rec->progressDlg;
    if (!dialog || !IsWindow(dialog)) return -1;
    if (dialog == g_paced.dialog) {
        // When a refresh is due the name is shown at once with the bar
        // restarted at 0 % (at most once a refresh, also for entries that
        // make no report), else both wait for the next refresh.
        lstrcpynA(g_paced.name, rec->extractName, sizeof g_paced.name);
        g_paced.namePending = true;
        g_paced.percent = 0;
        g_paced.percentPending = true;
        uint32_t now = PaceClock();
        if (PaceReady(&g_paced.refreshPace, now) && PaceDue(&g_paced.namePace, now)) ShowPending(dialog);
        return 1;
    }
    char name[sizeof rec->extractName + 1];
    lstrcpynA(name, rec->extractName, sizeof name);
    SetNameLine(dialog, name);
    return (int16_t)PostMessageA(dialog, PDM_SETPERCENT, 0, 0);
}

struct MessageRange {
    UINT first, last;
};
// The keyboard's and the mouse's messages, whether the system or a program
// queued them.
static const MessageRange kInputRanges[] = {
    {WM_KEYFIRST, WM_KEYLAST},
    {WM_MOUSEFIRST, WM_MOUSELAST},
    {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK},
};

static bool IsForDialog(const MSG& msg, HWND dialog) {
    return dialog && msg.hwnd && (msg.hwnd == dialog || IsChild(dialog, msg.hwnd));
}

// The next message that the loop of an extraction deals with: any of the
// dialog's, input for any window, painting. Every other message stays queued,
// in its order, for the host's loop once the command is over (new data for
// another view, a quit, the host's own requests).
static bool TakeExtractionMessage(HWND dialog, MSG* msg) {
    if (dialog && PeekMessageA(msg, dialog, 0, 0, PM_REMOVE)) return true;
    for (const MessageRange& range : kInputRanges)
        if (PeekMessageA(msg, nullptr, range.first, range.last, PM_REMOVE)) return true;
    return PeekMessageA(msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE) != 0;
}

uint32_t __stdcall ExtractProgress(ArchiveDisplay* rec, uint32_t percent) {
    // For the dialog made for the command, reports come thousands of times a
    // second when the entries are small, and every look at the queue is a
    // round trip to the window server: between two refreshes a report is only
    // kept, and Cancel is seen at the next refresh. A refresh handles the
    // queue, then shows what waits, once. The reports for another dialog look
    // at the queue each time.
    HWND paced = rec->progressDlg && rec->progressDlg == g_paced.dialog ? rec->progressDlg : nullptr;
    if (paced) {
        // The same percentage as the one shown last is nothing new to show.
        if (g_paced.percentPending || (uint16_t)percent != g_paced.percent) {
            g_paced.percent = (uint16_t)percent;
            g_paced.percentPending = true;
        }
        if (!PaceDue(&g_paced.refreshPace, PaceClock())) return rec->cancelRequested == 1 ? 1 : 0;
    }
    MSG msg;
    // The system hands out a quit whatever the filter; it goes back afterwards.
    bool quit = false;
    WPARAM quitCode = 0;
    bool abandoned = false;
    while (TakeExtractionMessage(rec->progressDlg, &msg)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            quitCode = msg.wParam;
            continue;
        }
        // Input for other windows is thrown away, so that nothing the user
        // does elsewhere starts while the command extracts.
        if (msg.message != WM_PAINT && !IsForDialog(msg, rec->progressDlg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        // A close handled just now may have let the host free the record: the
        // filter stops, and nothing of the record is read again.
        abandoned = CommandAbandoned(rec);
        if (abandoned) break;
    }
    if (quit) PostQuitMessage((int)quitCode);
    if (abandoned) return 1;
    if (paced && paced == g_paced.dialog) ShowPending(paced);
    else if (rec->progressDlg) SendMessageA(rec->progressDlg, PDM_SETPERCENT, (uint16_t)percent, 0);
    return rec->cancelRequested == 1 ? 1 : 0;
}

void CenterDialog(HWND window) {
    RECT r;
    if (!GetWindowRect(window, &r)) return;
    int32_t width = r.right - r.left, height = r.bottom - r.top;
    int32_t x, y;
    CenteredDialogOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width, height, &x, &y);
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}
