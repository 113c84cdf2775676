// The message table of DEProc: constant answers, default processing, focus,
// notifications and the save request option.
#include <gtest/gtest.h>

#include "tests/wine/host_bed.h"
#include "tests/wine/iat_patch.h"

namespace {

std::vector<UINT> g_defaultMessages;

LRESULT WINAPI RecordingDefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    g_defaultMessages.push_back(msg);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool ReachedDefault(UINT msg) {
    for (UINT m : g_defaultMessages)
        if (m == msg) return true;
    return false;
}

}  // namespace

TEST(Dispatch, GetInfoAnswersWithoutARecord) {
    struct {
        WPARAM index;
        LRESULT answer;
    } table[] = {{0, 0},    {1, 0x80}, {2, 0xE0}, {3, 0x690}, {4, 0x10005}, {5, 0},
                 {6, 3},    {7, 0x0C}, {8, 0x10005}, {9, 0}, {10, 0x0A},   {11, 0}, {0x100, 316}, {0xFFFFFFFF, 0}};
    for (const auto& row : table) EXPECT_EQ(row.answer, EngineProc()(DEM_GETINFO, row.index, 0, nullptr)) << row.index;

    // With a record full of stray bytes the answers are the same.
    std::vector<uint8_t> junk(RECORD_SIZE, 0xA5);
    EXPECT_EQ(0x690, EngineProc()(DEM_GETINFO, 3, 0, (ArchiveDisplay*)junk.data()));
}

TEST(Dispatch, DefaultProcessingTable) {
    HostBed bed;
    bed.Open();
    ImportPatch patch(EngineModule(), "user32.dll", "DefWindowProcA", (void*)RecordingDefWindowProc);
    ASSERT_TRUE(patch.ok());
    struct {
        UINT msg;
        WPARAM wParam;
        bool reachesDefault;
        LRESULT answer;
    } table[] = {
        {0x0532, 0, true, 0},
        {0x0533, 0, true, 0},
        {0x0537, 0, true, 0},
        {0x0566, 0, true, 0},
        {0x0534, 0, false, 0},
        {0x053B, 0, false, 0},
        {0x053C, 0, false, 0},
        {0x0562, 0, false, 0},
        {WM_COMMAND, MAKEWPARAM(23, LBN_SETFOCUS), true, 0},
        {WM_COMMAND, MAKEWPARAM(23, LBN_SELCHANGE), false, 0},
        {WM_PARENTNOTIFY, WM_LBUTTONDOWN, false, 0},
        // A letter that no name starts with moves nothing.
        {WM_CHARTOITEM, 'a', false, -2},
    };
    for (const auto& row : table) {
        g_defaultMessages.clear();
        EXPECT_EQ(row.answer, bed.Send(row.msg, row.wParam, 0)) << std::hex << row.msg;
        EXPECT_EQ(row.reachesDefault, ReachedDefault(row.msg)) << std::hex << row.msg;
    }
}

TEST(Dispatch, MessagesBeforeOpenAndAfterCloseAreSafe) {
    HostBed bed;
    ImportPatch patch(EngineModule(), "user32.dll", "DefWindowProcA", (void*)RecordingDefWindowProc);
    UINT messages[] = {WM_DRAWITEM, WM_COMMAND, WM_VSCROLL, WM_HSCROLL, DEM_NEWDATA, DEM_SIZE,
                       DEM_SELECTALL, DEM_OPTIONCHANGED, DEM_RENDERTEXT, DEM_PRINTPAGE, DEM_CLOSEDISPLAY};
    for (int round = 0; round < 2; round++) {
        for (UINT msg : messages) {
            g_defaultMessages.clear();
            // Parameters that would crash an engine that used them.
            LRESULT r = bed.Send(msg, 0, 0);
            if (msg < WM_USER) EXPECT_TRUE(ReachedDefault(msg)) << std::hex << msg;
            else EXPECT_EQ(0, r) << std::hex << msg;
        }
        EXPECT_EQ(0u, bed.notes.size());
        bed.Open();
        bed.Close();
        bed.ClearNotes();
    }
}

TEST(Dispatch, GetExtractNameIsTheRecordsField) {
    HostBed bed;
    EXPECT_EQ((LRESULT)bed.rec()->extractName, bed.Send(DEM_GETEXTRACTNAME));
    bed.Open();
    EXPECT_EQ((LRESULT)bed.rec()->extractName, bed.Send(DEM_GETEXTRACTNAME));
}

TEST(Dispatch, CancelSetsTheFlag) {
    HostBed bed;
    bed.Open();
    EXPECT_EQ(0, bed.Send(DEM_CANCEL));
    EXPECT_EQ(1, bed.rec()->cancelRequested);
}

TEST(Dispatch, FocusMovesIntoTheListAndOutOfTheView) {
    HostBed bed;
    bed.Open();
    SetForegroundWindow(bed.parent());
    SetFocus(bed.parent());
    // Arriving from any other window, the focus goes on to the list box.
    SetFocus(bed.display());
    EXPECT_EQ(bed.listBox(), GetFocus());
    // Given to the display window while the list box has it (as a host does
    // when its window is activated again), it stays in the list; only the Tab
    // key in the list takes it out of the view, to the parent.
    SetFocus(bed.display());
    EXPECT_EQ(bed.listBox(), GetFocus());
    SendMessageA(bed.listBox(), WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(bed.parent(), GetFocus());
}

TEST(Dispatch, KillFocusIsPassedToTheListBox) {
    HostBed bed;
    bed.Open();
    ImportPatch patch(EngineModule(), "user32.dll", "DefWindowProcA", (void*)RecordingDefWindowProc);
    g_defaultMessages.clear();
    bed.Send(WM_KILLFOCUS, (WPARAM)bed.parent(), 0);
    EXPECT_TRUE(ReachedDefault(WM_KILLFOCUS));
}

TEST(Dispatch, SelectionChangeNotifiesTheHost) {
    HostBed bed;
    bed.AddChunk({{"a"}, {"b"}, {"c"}}, 0);
    bed.Open();
    ASSERT_EQ(3u, bed.ListedEntries().size());
    bed.ClearNotes();
    bed.Send(WM_COMMAND, MAKEWPARAM(LIST_BOX_ID, LBN_SELCHANGE), (LPARAM)bed.listBox());
    ASSERT_EQ(1u, bed.notes.size());
    EXPECT_EQ((UINT)DEN_SELECTION, bed.notes[0].msg);
    EXPECT_EQ(0u, bed.notes[0].wParam);
    SendMessageA(bed.listBox(), LB_SETSEL, TRUE, 1);
    bed.Send(WM_COMMAND, MAKEWPARAM(LIST_BOX_ID, LBN_SELCHANGE), (LPARAM)bed.listBox());
    EXPECT_EQ(1u, bed.notes.back().wParam);
    EXPECT_EQ(0, bed.notes.back().lParam);

    // Select all: every line, and no notification of its own.
    bed.ClearNotes();
    bed.Send(DEM_SELECTALL);
    EXPECT_EQ(3, SendMessageA(bed.listBox(), LB_GETSELCOUNT, 0, 0));
    EXPECT_TRUE(bed.notes.empty());
}

TEST(Dispatch, RightButtonGivesContextMenuInClientCoordinates) {
    HostBed bed;
    bed.Open();
    POINT origin = {0, 0};
    ClientToScreen(bed.display(), &origin);
    SetCursorPos(origin.x + 37, origin.y + 21);
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(bed.display(), &at);
    bed.ClearNotes();
    EXPECT_EQ(0, bed.Send(WM_PARENTNOTIFY, WM_RBUTTONDOWN, 0));
    ASSERT_EQ(1u, bed.NotesOf(DEN_CONTEXTMENU).size());
    Notification n = bed.NotesOf(DEN_CONTEXTMENU)[0];
    EXPECT_EQ(0u, n.wParam);
    EXPECT_EQ((LPARAM)(((at.y & 0xFFFF) << 16) | (at.x & 0xFFFF)), n.lParam);
}

static void* WINAPI DeclineSaveDialog(void*) { return nullptr; }

TEST(Dispatch, SaveRequestOptionValues) {
    HostBed bed;
    bed.Open();
    ImportPatch dialog(EngineModule(), "shell32.dll", "SHBrowseForFolderA", (void*)DeclineSaveDialog);
    ASSERT_TRUE(dialog.ok());
    for (uint32_t value : {0u, 3u}) {
        bed.SetOption(OPT_ARCACTION, value);
        bed.setOptionIds.clear();
        EXPECT_EQ(0, bed.Send(DEM_OPTIONCHANGED, 0, OPT_ARCACTION));
        EXPECT_TRUE(bed.setOptionIds.empty()) << value;
        EXPECT_EQ(value, bed.Option(OPT_ARCACTION));
    }
    // 1 and 2 run a save command (nothing selected / the dialog declined here)
    // and write 0 back whatever happened.
    for (uint32_t value : {1u, 2u}) {
        bed.SetOption(OPT_ARCACTION, value);
        bed.setOptionIds.clear();
        bed.Send(DEM_OPTIONCHANGED, 0, OPT_ARCACTION);
        ASSERT_EQ(1u, bed.setOptionIds.size()) << value;
        EXPECT_EQ(OPT_ARCACTION, bed.setOptionIds[0]);
        EXPECT_EQ(0u, bed.Option(OPT_ARCACTION));
    }
    // Another option identifier does nothing.
    bed.getOptionIds.clear();
    bed.Send(DEM_OPTIONCHANGED, 0, 0x12345);
    EXPECT_TRUE(bed.getOptionIds.empty());
}

TEST(Dispatch, OpenResetsLeftoverSaveRequest) {
    HostBed bed;
    bed.SetOption(OPT_ARCACTION, 2);
    bed.Open();
    EXPECT_EQ(0u, bed.Option(OPT_ARCACTION));
}

// Messages whose lParam should carry a block's address, sent without one: the
// engine does nothing with them and answers 0.
TEST(Dispatch, MessagesWithoutTheirBlockDoNothing) {
    HostBed bed(500, 300);
    bed.AddChunk({{"a"}, {"b"}}, 0);
    bed.Open();
    RECT before;
    GetWindowRect(bed.listBox(), &before);
    bed.ClearNotes();
    for (UINT msg : {(UINT)DEM_SIZE, (UINT)WM_COMPAREITEM, (UINT)WM_DRAWITEM, (UINT)WM_MEASUREITEM})
        EXPECT_EQ(0, bed.Send(msg, 0, 0)) << std::hex << msg;
    RECT after;
    GetWindowRect(bed.listBox(), &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(500, bed.rec()->clientWidth);
    EXPECT_TRUE(bed.notes.empty());
}
