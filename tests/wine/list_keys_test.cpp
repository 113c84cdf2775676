// The list box's key questions: what the engine answers for each key and what
// it sends, with the keys pressed on the list box itself.
#include <gtest/gtest.h>

#include "tests/wine/host_bed.h"
#include "tests/wine/iat_patch.h"

namespace {

struct SentMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<HWND> g_focusCalls;
std::vector<SentMessage> g_horzScrolls;
int g_dialogsCreated;
std::vector<LRESULT> g_keyAnswers;
WNDPROC g_displayProc;

HWND WINAPI RecordSetFocus(HWND hwnd) {
    g_focusCalls.push_back(hwnd);
    return SetFocus(hwnd);
}

LRESULT WINAPI RecordSendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HSCROLL) g_horzScrolls.push_back({hwnd, msg, wParam, lParam});
    return SendMessageA(hwnd, msg, wParam, lParam);
}

// Opening an entry starts with the progress dialog; the creation is refused so
// the command runs without one.
HWND WINAPI CountDialog(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) {
    g_dialogsCreated++;
    return nullptr;
}

int WINAPI AnswerMessageBox(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

// Sits in front of the display window's procedure to see the engine's answers.
LRESULT CALLBACK WatchDisplay(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT r = CallWindowProcA(g_displayProc, hwnd, msg, wParam, lParam);
    if (msg == WM_VKEYTOITEM) g_keyAnswers.push_back(r);
    return r;
}

// Entries whose flags mark them as not extractable: opening one ends at once
// with a message, so the tests see the command start and nothing more.
std::vector<TestEntry> Lines(int count) {
    std::vector<TestEntry> out;
    for (int i = 0; i < count; i++) {
        TestEntry e;
        e.name = "line" + std::to_string(i) + ".txt";
        e.flags = "T";
        out.push_back(e);
    }
    return out;
}

int Caret(HostBed& bed) { return (int)SendMessageA(bed.listBox(), LB_GETCARETINDEX, 0, 0); }

void SetCaret(HostBed& bed, int line) {
    SendMessageA(bed.listBox(), LB_SETSEL, FALSE, -1);
    SendMessageA(bed.listBox(), LB_SETCARETINDEX, line, FALSE);
}

std::vector<Notification> ScrollNotes(const HostBed& bed) {
    std::vector<Notification> out;
    for (const Notification& n : bed.notes)
        if (n.msg >= DEN_VSCROLLPOS && n.msg <= DEN_HSCROLLENABLE) out.push_back(n);
    return out;
}

class ListKeys : public testing::Test {
protected:
    ListKeys()
        : bed_(400, 200),
          focus_(EngineModule(), "user32.dll", "SetFocus", (void*)RecordSetFocus),
          send_(EngineModule(), "user32.dll", "SendMessageA", (void*)RecordSendMessage),
          dialog_(EngineModule(), "user32.dll", "CreateDialogParamA", (void*)CountDialog),
          box_(EngineModule(), "user32.dll", "MessageBoxA", (void*)AnswerMessageBox) {
        bed_.AddChunk(Lines(40), 0);
        bed_.Open();
        g_displayProc = (WNDPROC)SetWindowLongPtrA(bed_.display(), GWLP_WNDPROC, (LONG_PTR)WatchDisplay);
        Reset();
    }
    ~ListKeys() override { SetWindowLongPtrA(bed_.display(), GWLP_WNDPROC, (LONG_PTR)g_displayProc); }

    // Keys reach the list box while it has the focus.
    void Reset() {
        SetFocus(bed_.listBox());
        g_focusCalls.clear();
        g_horzScrolls.clear();
        g_dialogsCreated = 0;
        g_keyAnswers.clear();
        bed_.ClearNotes();
    }

    void Press(int vk) { SendMessageA(bed_.listBox(), WM_KEYDOWN, vk, 1); }

    HostBed bed_;
    ImportPatch focus_, send_, dialog_, box_;
};

}  // namespace

TEST_F(ListKeys, EachKeyAnswersAndSends) {
    ASSERT_TRUE(focus_.ok() && send_.ok() && dialog_.ok() && box_.ok());
    const int last = 39;
    // VERT_POS: the recorded top line is reported before the list box acts;
    // FOLLOW: only the list box's own move, if any, is reported after it.
    enum Effect { NOTHING, FOCUS, OPEN, VERT_POS, FOLLOW, LINE_LEFT, LINE_RIGHT };
    struct {
        int vk;
        int caretBefore;
        LRESULT answer;
        Effect effect;
        int caretAfter;  // -1: unchanged
    } table[] = {
        {VK_TAB, 5, -2, FOCUS, -1},
        {VK_TAB, last, -2, FOCUS, -1},
        {VK_RETURN, 5, -1, OPEN, -1},
        {VK_RETURN, 0, -1, OPEN, -1},
        {VK_LEFT, 5, -2, LINE_LEFT, -1},
        {VK_RIGHT, 5, -2, LINE_RIGHT, -1},
        {VK_RIGHT, last, -2, LINE_RIGHT, -1},
        {VK_UP, 5, -1, VERT_POS, 4},
        {VK_UP, 0, -1, VERT_POS, 0},
        {VK_DOWN, 5, -1, VERT_POS, 6},
        {VK_DOWN, last, -1, VERT_POS, last},
        {VK_NEXT, 0, -1, VERT_POS, -2},   // -2: moved, by the list box's page
        {VK_PRIOR, 20, -1, FOLLOW, -2},
        {VK_HOME, 5, -1, FOLLOW, 0},
        {VK_END, 5, -1, FOLLOW, last},
        {'A', 5, -1, NOTHING, -1},
        {VK_SPACE, 5, -1, NOTHING, -1},
    };
    for (const auto& row : table) {
        SetCaret(bed_, row.caretBefore);
        Reset();
        const LPARAM topBefore = bed_.rec()->topIndex;
        Press(row.vk);
        const LPARAM topAfter = SendMessageA(bed_.listBox(), LB_GETTOPINDEX, 0, 0);
        SCOPED_TRACE(testing::Message() << "key " << row.vk << " at line " << row.caretBefore);

        ASSERT_EQ(1u, g_keyAnswers.size());
        EXPECT_EQ(row.answer, g_keyAnswers[0]);

        // Tab gives the focus to the display window, which hands it on to its
        // parent because it came from the list box.
        std::vector<HWND> focus;
        if (row.effect == FOCUS) focus = {bed_.display(), bed_.parent()};
        EXPECT_EQ(focus, g_focusCalls);
        EXPECT_EQ(row.effect == OPEN ? 1 : 0, g_dialogsCreated);

        if (row.effect == LINE_LEFT || row.effect == LINE_RIGHT) {
            ASSERT_EQ(1u, g_horzScrolls.size());
            EXPECT_EQ(bed_.display(), g_horzScrolls[0].hwnd);
            EXPECT_EQ((WPARAM)(row.effect == LINE_LEFT ? SB_LINELEFT : SB_LINERIGHT), g_horzScrolls[0].wParam);
            EXPECT_EQ((LPARAM)((uintptr_t)bed_.rec()->horzScrollCopy & 0xFFFF), g_horzScrolls[0].lParam);
        } else {
            EXPECT_TRUE(g_horzScrolls.empty());
        }

        std::vector<Notification> scroll = ScrollNotes(bed_);
        if (row.effect == VERT_POS) {
            ASSERT_FALSE(scroll.empty());
            EXPECT_EQ((UINT)DEN_VSCROLLPOS, scroll[0].msg);
            EXPECT_EQ(topBefore, scroll[0].lParam);
        }
        if (row.effect == VERT_POS || row.effect == FOLLOW) {
            // Whatever the list box did, the host learns where it now is.
            size_t ahead = row.effect == VERT_POS ? 1 : 0;
            size_t after = topAfter != topBefore ? 1 : 0;
            ASSERT_EQ(ahead + after, scroll.size());
            for (const Notification& n : scroll) EXPECT_EQ((UINT)DEN_VSCROLLPOS, n.msg);
            if (after) {
                EXPECT_EQ(topAfter, scroll.back().lParam);
            }
            EXPECT_EQ(topAfter, (LPARAM)bed_.rec()->topIndex);
        } else if (row.effect == NOTHING) {
            EXPECT_TRUE(scroll.empty());
        }

        int caret = Caret(bed_);
        if (row.caretAfter == -1) {
            EXPECT_EQ(row.caretBefore, caret);
        } else if (row.caretAfter == -2) {
            EXPECT_NE(row.caretBefore, caret);
        } else {
            EXPECT_EQ(row.caretAfter, caret);
        }
    }
}

// Left and Right leave the caret and the selection alone: the list box does
// not act on a key that the engine has dealt with.
TEST_F(ListKeys, SidewaysKeysKeepTheSelection) {
    SendMessageA(bed_.listBox(), LB_SETSEL, TRUE, 3);
    SendMessageA(bed_.listBox(), LB_SETSEL, TRUE, 7);
    SendMessageA(bed_.listBox(), LB_SETCARETINDEX, 7, FALSE);
    for (int vk : {VK_RIGHT, VK_RIGHT, VK_LEFT}) Press(vk);
    EXPECT_EQ(7, Caret(bed_));
    EXPECT_EQ(2, (int)SendMessageA(bed_.listBox(), LB_GETSELCOUNT, 0, 0));
    EXPECT_EQ(1, (int)SendMessageA(bed_.listBox(), LB_GETSEL, 3, 0));
    EXPECT_EQ(1, (int)SendMessageA(bed_.listBox(), LB_GETSEL, 7, 0));
}

// When the list box has scrolled itself (the caret went below the page), the
// recorded top line has followed it: Down reports the line shown, and once
// more after the list box moved on by a line.
TEST_F(ListKeys, DownReportsTheTopLineShown) {
    SetCaret(bed_, 0);
    for (int i = 0; i < 30; i++) Press(VK_DOWN);
    const LRESULT shown = SendMessageA(bed_.listBox(), LB_GETTOPINDEX, 0, 0);
    ASSERT_NE(0, shown);
    EXPECT_EQ(shown, (LRESULT)bed_.rec()->topIndex);
    Reset();
    Press(VK_DOWN);
    std::vector<Notification> pos = bed_.NotesOf(DEN_VSCROLLPOS);
    ASSERT_EQ(2u, pos.size());
    EXPECT_EQ(shown, pos[0].lParam);
    EXPECT_EQ(shown + 1, pos[1].lParam);
    EXPECT_EQ(shown + 1, (LRESULT)bed_.rec()->topIndex);
}
