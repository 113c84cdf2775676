// Two views in one process: a command of one view while another view's Save
// All runs, a close of the other view in the middle, and data announced to the
// other view meanwhile. Each Cancel reaches its own view, no message for the
// other view is lost, and one command runs at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "resources/resource_ids.h"
#include "tests/support/library_numbers.h"
#include "tests/wine/extract_bed.h"

namespace {

std::vector<TestEntry> NamedEntries(const std::string& prefix, int count) {
    std::vector<TestEntry> out;
    for (int i = 0; i < count; i++) {
        TestEntry e;
        e.name = prefix + std::to_string(i) + ".txt";
        out.push_back(e);
    }
    return out;
}

std::string EngineText(UINT id) {
    char text[256] = "";
    LoadStringA(EngineModule(), id, text, sizeof text);
    return text;
}

// Where the other view's command comes from while A's Save All runs.
enum class Trigger { OpenEntryMessage, EnterKey, DoubleClick, SaveAll, SaveSelection, HostThread };

const char* TriggerName(Trigger t) {
    switch (t) {
    case Trigger::OpenEntryMessage: return "DEM_OPENENTRY";
    case Trigger::EnterKey: return "Enter";
    case Trigger::DoubleClick: return "double click";
    case Trigger::SaveAll: return "Save All";
    case Trigger::SaveSelection: return "Save Selection";
    case Trigger::HostThread: return "DEM_OPENENTRY from a host thread";
    }
    return "?";
}

DWORD WINAPI SendOpenEntry(void* display) {
    // Queued as a sent message for the view's thread, which handles it the
    // next time it looks at its queue: inside the progress callback.
    SendNotifyMessageA((HWND)display, DEM_OPENENTRY, 0, 0);
    return 0;
}

void StartCommand(HostBed& view, Trigger t) {
    switch (t) {
    case Trigger::OpenEntryMessage: view.Send(DEM_OPENENTRY); break;
    case Trigger::EnterKey: SendMessageA(view.listBox(), WM_KEYDOWN, VK_RETURN, 1); break;
    case Trigger::DoubleClick:
        view.Send(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(view.listBox()), LBN_DBLCLK), (LPARAM)view.listBox());
        break;
    case Trigger::SaveAll: RequestSave(view, 2); break;
    case Trigger::SaveSelection: RequestSave(view, 1); break;
    case Trigger::HostThread: {
        HANDLE thread = CreateThread(nullptr, 0, SendOpenEntry, view.display(), 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        break;
    }
    }
}

// Presses Cancel in the view's progress dialog; the click is handled by the
// progress callback's next look at the queue.
void ClickCancel(HostBed& view) {
    ASSERT_TRUE(view.rec()->progressDlg);
    PostMessageA(GetDlgItem(view.rec()->progressDlg, IDCANCEL), BM_CLICK, 0, 0);
}

// View A saves all its entries into target_ while the test acts on view B.
class SeveralViews : public testing::Test {
protected:
    SeveralViews()
        : target_(scratch_.path() + "out\\"), extractA_(a_), extractB_(b_), volume_("NTFS"), dialog_(target_ + "x") {
        CreateDirectoryA(target_.c_str(), nullptr);
        a_.AddChunk(NamedEntries("a", 3), 0);
        a_.Open();
        b_.AddChunk(NamedEntries("b", 2), 0);
        b_.Open();
        SendMessageA(b_.listBox(), LB_SETSEL, TRUE, 1);
        SendMessageA(b_.listBox(), LB_SETCARETINDEX, 1, FALSE);
        a_.Pump();
    }

    // A stopped by its Cancel during its first entry: that entry's file is
    // removed and the others were never asked for.
    void ExpectAStoppedAtItsFirstEntry() {
        EXPECT_EQ(std::vector<int16_t>{0}, extractA_.extracted);
        EXPECT_TRUE(ListFiles(target_).empty()) << testing::PrintToString(ListFiles(target_));
        EXPECT_EQ(nullptr, a_.rec()->progressDlg);
        EXPECT_EQ(0, a_.rec()->busy);
        EXPECT_EQ(0, a_.rec()->cancelRequested);
    }

    ScratchDir scratch_;
    std::string target_;
    HostBed a_, b_;
    TestExtractor extractA_, extractB_;
    MessageBoxes boxes_;
    VolumeFileSystem volume_;
    SaveDialog dialog_;
};

}  // namespace

// Whatever starts a command in B while A's Save All runs (while A extracts, or
// while A's overwrite question waits for the user), B's command is refused with
// a message and nothing of B runs; A goes on, and A's Cancel stops A.
TEST_F(SeveralViews, OtherViewsCommandIsRefusedAndCancelStillStopsTheFirst) {
    ASSERT_TRUE(boxes_.ok() && volume_.ok() && dialog_.ok());
    const Trigger triggers[] = {Trigger::OpenEntryMessage, Trigger::EnterKey, Trigger::DoubleClick,
                                Trigger::SaveAll,          Trigger::SaveSelection, Trigger::HostThread};
    for (bool duringQuestion : {false, true}) {
        for (Trigger trigger : triggers) {
            SCOPED_TRACE(testing::Message() << TriggerName(trigger)
                                            << (duringQuestion ? " during A's question" : " while A extracts"));
            RemoveTree(target_);
            CreateDirectoryA(target_.c_str(), nullptr);
            extractA_.extracted.clear();
            extractB_.extracted.clear();
            boxes_.shown.clear();
            b_.ClearNotes();
            dialog_.calls = 0;

            bool started = false;
            if (duringQuestion) {
                // a0.txt is there already: A asks before it writes over it, and
                // B's command comes while the question waits.
                WriteFileText(target_ + "a0.txt", "old");
                // B's refusal comes from inside the question and is answered
                // first, unless the host thread's command waits for A's next
                // look at its queue.
                if (trigger == Trigger::HostThread) boxes_.answers = {IDYES};
                else boxes_.answers = {IDOK, IDYES};
                boxes_.onShow = [&] {
                    if (started) return;
                    started = true;
                    StartCommand(b_, trigger);
                };
                extractA_.onStep = [&](int16_t, int step) {
                    if (step != 1) return;
                    ClickCancel(a_);
                    LetTheDialogRefresh();
                };
            } else {
                boxes_.answers.clear();
                boxes_.onShow = nullptr;
                extractA_.onStep = [&](int16_t, int step) {
                    if (step != 1) return;
                    StartCommand(b_, trigger);
                    ClickCancel(a_);
                    LetTheDialogRefresh();
                };
            }
            RequestSave(a_, 2);
            b_.Pump();

            ExpectAStoppedAtItsFirstEntry();
            EXPECT_EQ(1, dialog_.calls);  // A's only; B asked for no directory
            EXPECT_TRUE(extractB_.extracted.empty());
            EXPECT_TRUE(b_.NotesOf(DEN_VIEWFILE).empty());
            EXPECT_EQ(nullptr, b_.rec()->progressDlg);
            EXPECT_EQ(0u, b_.Option(OPT_ARCACTION));
            const size_t expectedBoxes = duringQuestion ? 2 : 1;
            ASSERT_EQ(expectedBoxes, boxes_.shown.size());
            const ShownMessage& refusal = boxes_.shown.back();
            EXPECT_EQ(EngineText(IDS_COMMAND_RUNNING), refusal.text);
            EXPECT_FALSE(refusal.text.empty());
            EXPECT_EQ(LibraryText(TEXT_CAPTION), refusal.caption);
            EXPECT_EQ(b_.display(), refusal.owner);
        }
    }
    boxes_.onShow = nullptr;
    extractA_.onStep = nullptr;

    // Once A is done, B's commands run again.
    RemoveTree(target_);
    CreateDirectoryA(target_.c_str(), nullptr);
    boxes_.shown.clear();
    RequestSave(b_, 2);
    EXPECT_EQ((std::vector<int16_t>{0, 1}), extractB_.extracted);
    EXPECT_EQ((std::vector<std::string>{"b0.txt", "b1.txt"}), ListFiles(target_));
    EXPECT_TRUE(boxes_.shown.empty());
}

// B is closed from inside A's command; A's Cancel afterwards still stops A.
TEST_F(SeveralViews, OtherViewClosedInsideTheCommandThenCancel) {
    ASSERT_TRUE(boxes_.ok() && volume_.ok() && dialog_.ok());
    extractA_.onStep = [&](int16_t, int step) {
        if (step == 1) b_.Close();
        if (step != 2) return;
        ClickCancel(a_);
        LetTheDialogRefresh();
    };
    RequestSave(a_, 2);
    ExpectAStoppedAtItsFirstEntry();
    EXPECT_TRUE(boxes_.shown.empty());
}

// New data announced to B while A saves stays queued for the host's loop, and
// B lists it once A's command is over; so does a quit message. Keys for B are
// still thrown away.
TEST_F(SeveralViews, MessagesForOtherViewsOutliveTheCommand) {
    ASSERT_TRUE(boxes_.ok() && volume_.ok() && dialog_.ok());
    extractA_.onStep = [&](int16_t entry, int step) {
        if (entry != 1 || step != 2) return;
        b_.AddChunk(NamedEntries("late", 3), 2);
        PostMessageA(b_.display(), DEM_NEWDATA, 0, 0);
        PostMessageA(b_.listBox(), WM_KEYDOWN, VK_END, 1);
        PostQuitMessage(5);
        LetTheDialogRefresh();
    };
    const int caret = (int)SendMessageA(b_.listBox(), LB_GETCARETINDEX, 0, 0);
    RequestSave(a_, 2);
    EXPECT_EQ((std::vector<std::string>{"a0.txt", "a1.txt", "a2.txt"}), ListFiles(target_));
    ASSERT_EQ(2, b_.rec()->entryCount);

    MSG m;
    EXPECT_TRUE(PeekMessageA(&m, b_.display(), DEM_NEWDATA, DEM_NEWDATA, PM_NOREMOVE));
    bool quit = false;
    int quitCode = -1;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            quit = true;
            quitCode = (int)m.wParam;
            continue;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    EXPECT_TRUE(quit);
    EXPECT_EQ(5, quitCode);
    EXPECT_EQ(5, b_.rec()->entryCount);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4}), b_.ListedEntries());
    EXPECT_EQ(caret, (int)SendMessageA(b_.listBox(), LB_GETCARETINDEX, 0, 0));
}

// Random interleavings from a fixed seed: A saves all or opens an entry; at a
// random step of a random entry, B gets a command, new data, or a close, in a
// random order, and A's Cancel is pressed or not. Whatever the mix, B's
// commands never run, B lists everything announced to it, A stops exactly where
// its Cancel was pressed, and both views are left idle.
TEST_F(SeveralViews, RandomInterleavingsWithAFixedSeed) {
    ASSERT_TRUE(boxes_.ok() && volume_.ok() && dialog_.ok());
    enum Event { COMMAND_IN_B, DATA_FOR_B, CLOSE_B, CANCEL_A };
    const Trigger triggers[] = {Trigger::OpenEntryMessage, Trigger::EnterKey, Trigger::DoubleClick,
                                Trigger::SaveAll,          Trigger::SaveSelection, Trigger::HostThread};
    std::mt19937 random(1);
    int16_t nextEntryOfB = 2;
    for (int trial = 0; trial < 60; trial++) {
        const bool saveAll = random() % 2 == 0;
        const int16_t atEntry = saveAll ? (int16_t)(random() % 3) : 0;
        // Steps 1 to 3 of 4: progress between an entry's start and end, made
        // a refresh of the dialog by the wait after the events.
        const int atStep = 1 + (int)(random() % 3);
        std::vector<Event> events;
        for (Event e : {COMMAND_IN_B, DATA_FOR_B, CLOSE_B, CANCEL_A})
            if (random() % 2) events.push_back(e);
        std::shuffle(events.begin(), events.end(), random);
        const Trigger trigger = triggers[random() % 6];
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << (saveAll ? "Save All" : "Open Entry")
                                        << ", entry " << atEntry << " step " << atStep << ", "
                                        << TriggerName(trigger) << ", events " << testing::PrintToString(events));

        RemoveTree(target_);
        CreateDirectoryA(target_.c_str(), nullptr);
        extractA_.extracted.clear();
        boxes_.shown.clear();
        a_.ClearNotes();
        size_t refusals = 0;
        bool bOpen = true, cancelled = false;
        extractA_.onStep = [&](int16_t entry, int step) {
            if (entry != atEntry || step != atStep) return;
            // A host thread's command is handled when A next looks at its
            // queue, after every event of this step.
            bool threadCommand = false;
            for (Event e : events) {
                switch (e) {
                case COMMAND_IN_B:
                    if (trigger == Trigger::HostThread) threadCommand = true;
                    else if (bOpen) refusals++;
                    StartCommand(b_, trigger);
                    break;
                case DATA_FOR_B:
                    b_.AddChunk(NamedEntries("more", 2), nextEntryOfB);
                    nextEntryOfB += 2;
                    PostMessageA(b_.display(), DEM_NEWDATA, 0, 0);
                    break;
                case CLOSE_B:
                    b_.Close();
                    bOpen = false;
                    break;
                case CANCEL_A:
                    ClickCancel(a_);
                    cancelled = true;
                    break;
                }
            }
            if (threadCommand && bOpen) refusals++;
            if (!events.empty()) LetTheDialogRefresh();
        };
        if (saveAll) RequestSave(a_, 2);
        else a_.Send(DEM_OPENENTRY);
        a_.Pump();

        EXPECT_TRUE(extractB_.extracted.empty());
        EXPECT_EQ(refusals, boxes_.shown.size());
        const size_t reached = cancelled ? (size_t)atEntry + 1 : (saveAll ? 3u : 1u);
        EXPECT_EQ(reached, extractA_.extracted.size());
        if (saveAll) EXPECT_EQ(cancelled ? (size_t)atEntry : 3u, ListFiles(target_).size());
        else EXPECT_EQ(cancelled ? 0u : 1u, a_.NotesOf(DEN_VIEWFILE).size());
        EXPECT_EQ(nullptr, a_.rec()->progressDlg);
        EXPECT_EQ(0, a_.rec()->busy);
        if (!bOpen) b_.Open();
        EXPECT_EQ(nextEntryOfB, b_.rec()->entryCount);
        EXPECT_EQ(nullptr, b_.rec()->progressDlg);
    }
}
