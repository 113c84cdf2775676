// The save commands: the directory chooser, the entry's directories under the
// target, the overwrite question, stopping at a failed entry, the file-system
// rules of the current volume, and hostile names that must stay inside the target.
#include <gtest/gtest.h>
#include <string.h>

#include "tests/support/library_numbers.h"
#include "extract/progress_pace.h"
#include "tests/wine/extract_bed.h"

namespace {

std::string CurrentDir() {
    char dir[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof dir, dir);
    return dir;
}

class SaveCommands : public ExtractBed {
protected:
    std::string Data(int16_t entry) const { return TestExtractor::DefaultData(entry); }
};

TEST_F(SaveCommands, EntryDirectoriesAreCreatedUnderTheTarget) {
    Load({Named("a.txt", "docs/old"), Named("top.txt"), Named("b.txt", "docs\\old\\")});
    ASSERT_TRUE(dialog_.ok() && boxes_.ok() && volume_.ok());
    RequestSave(bed_, 2);
    EXPECT_EQ((std::vector<std::string>{"docs\\", "docs\\old\\", "docs\\old\\a.txt", "docs\\old\\b.txt", "top.txt"}),
              ListFiles(target_));
    EXPECT_EQ(Data(0), ReadFileText(target_ + "docs\\old\\a.txt"));
    EXPECT_EQ(Data(1), ReadFileText(target_ + "top.txt"));
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(target_, bed_.rec()->targetDir);
    EXPECT_EQ(0u, bed_.Option(OPT_ARCACTION));
}

// A save goes on past the entries it cannot save and names them, with the
// reason, in one message at its end.
TEST_F(SaveCommands, FileInTheWayOfADirectoryIsReportedAndTheRestSaved) {
    Load({Named("a.txt", "docs/old"), Named("b.txt"), Named("c.txt", "docs")});
    WriteFileText(target_ + "docs", "a file");
    RequestSave(bed_, 2);
    ASSERT_EQ(1u, boxes_.shown.size());
    const std::string reason = LibraryText(TEXT_FILE_IN_THE_WAY, target_ + "docs");
    EXPECT_EQ(SaveReportText(3, {"docs\\old\\a.txt: " + reason, "docs\\c.txt: " + reason}), boxes_.shown[0].text);
    EXPECT_EQ(BOX_OK_WARNING, boxes_.shown[0].flags);
    EXPECT_EQ((std::vector<std::string>{"b.txt", "docs"}), ListFiles(target_));
    EXPECT_EQ(std::vector<int16_t>{1}, extractor_.extracted);
}

TEST_F(SaveCommands, DirectoryThatCannotBeMadeIsReported) {
    Load({Named("a.txt", "ok/bad*name/deeper"), Named("b.txt")});
    VolumeFileSystem unknown(nullptr);  // no rules: the '*' stays and the system refuses it
    RequestSave(bed_, 2);
    ASSERT_EQ(1u, boxes_.shown.size());
    EXPECT_EQ(SaveReportText(2, {"ok\\bad*name\\deeper\\a.txt: " +
                                 LibraryText(TEXT_DIRECTORY_NOT_MADE, target_ + "ok\\bad*name")}),
              boxes_.shown[0].text);
    EXPECT_EQ((std::vector<std::string>{"b.txt", "ok\\"}), ListFiles(target_));  // ok made before the failure, kept
    EXPECT_EQ(std::vector<int16_t>{1}, extractor_.extracted);
}

TEST_F(SaveCommands, OverwriteQuestionAnswers) {
    struct {
        int answer;
        bool overwritten;
        bool restSaved;
    } table[] = {{IDYES, true, true}, {IDNO, false, true}, {IDCANCEL, false, false}};
    Load({Named("a.txt"), Named("b.txt")});
    for (const auto& row : table) {
        SCOPED_TRACE(row.answer);
        RemoveTree(target_);
        CreateDirectoryA(target_.c_str(), nullptr);
        WriteFileText(target_ + "a.txt", "old");
        boxes_.shown.clear();
        boxes_.answers = {row.answer};
        RequestSave(bed_, 2);
        ASSERT_EQ(1u, boxes_.shown.size());
        EXPECT_EQ(LibraryText(TEXT_REPLACE_EXISTING, "a.txt"), boxes_.shown[0].text);
        EXPECT_EQ(BOX_YES_NO_CANCEL, boxes_.shown[0].flags);
        EXPECT_EQ(row.overwritten ? Data(0) : "old", ReadFileText(target_ + "a.txt"));
        EXPECT_EQ(row.restSaved, FileExists(target_ + "b.txt"));
    }
    // Opening never asks.
    boxes_.shown.clear();
    SendMessageA(bed_.listBox(), LB_SETCARETINDEX, 0, FALSE);
    bed_.Send(DEM_OPENENTRY);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(1u, bed_.NotesOf(DEN_VIEWFILE).size());
    DeleteFileA(bed_.rec()->extractPath);
}

// The answers for all remaining files: one question answers every file that
// follows; No to All keeps them all, Yes to All replaces them, Cancel ends the
// command there.
TEST_F(SaveCommands, OverwriteAnswersForAllRemainingFiles) {
    struct {
        std::vector<int> answers;
        size_t questions;
        const char* replaced;  // per entry a, b, c: 'y' replaced, else as it was
        bool newOneSaved;      // d.txt, which is not there yet
        uint32_t saved, kept;  // as the report counts them
    } table[] = {
        {{ANSWER_YES_TO_ALL}, 1, "yyy", true, 4, 0},
        {{IDNO, ANSWER_NO_TO_ALL}, 2, "nnn", true, 1, 3},
        {{IDYES, ANSWER_NO_TO_ALL}, 2, "ynn", true, 2, 2},
        {{IDNO, IDCANCEL}, 2, "nnn", false, 0, 1},
    };
    Load({Named("a.txt"), Named("b.txt"), Named("c.txt"), Named("d.txt")});
    bed_.saveReportAnswer = 1;
    for (const auto& row : table) {
        SCOPED_TRACE(row.replaced);
        RemoveTree(target_);
        CreateDirectoryA(target_.c_str(), nullptr);
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFileText(target_ + name, "old");
        boxes_.shown.clear();
        boxes_.answers = row.answers;
        bed_.saveReports.clear();
        RequestSave(bed_, 2);
        ASSERT_EQ(row.questions, boxes_.shown.size());
        EXPECT_EQ(LibraryText(TEXT_REPLACE_EXISTING, "a.txt"), boxes_.shown[0].text);
        EXPECT_EQ(BOX_YES_NO_CANCEL, boxes_.shown[0].flags);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(row.replaced[i] == 'y' ? Data((int16_t)i) : "old", ReadFileText(target_ + std::string(1, "abc"[i]) + ".txt"));
        EXPECT_EQ(row.newOneSaved, FileExists(target_ + "d.txt"));
        ASSERT_EQ(1u, bed_.saveReports.size());
        const SaveReport& r = bed_.saveReports[0].report;
        EXPECT_EQ(row.kept, r.kept);
        EXPECT_EQ(row.saved, r.saved);
        EXPECT_EQ(row.newOneSaved ? 0u : 1u, r.stopped);
        EXPECT_EQ(0u, r.failed);
    }
}

// Names that differ only in letter case name one file of the volume: the
// first entry is saved, a later one is reported as not saved, without a
// question, rather than kept or replaced; a file that was there before the
// save is asked about as before, and an entry of the very same name too.
TEST_F(SaveCommands, NamesThatDifferOnlyInLetterCaseAreReportedNotLost) {
    const std::string reason = "Another entry of the archive has the same name but for letter case.";
    struct {
        std::vector<int> positions;
        bool oldFile;              // a.txt is there before the save
        std::vector<int> answers;  // at the overwrite question
        std::vector<std::string> asked;
        uint32_t saved, kept;
        std::string failures;
        std::vector<std::pair<std::string, std::string>> files;  // path -> content
    } table[] = {
        {{0, 1}, false, {}, {}, 1, 0, "a.txt\t" + reason + "\r\n", {{"A.txt", Data(0)}}},
        {{2, 3, 4}, false, {}, {}, 2, 0, "dir\\x.txt\t" + reason + "\r\n",
         {{"Dir\\x.txt", Data(2)}, {"Dir\\y.txt", Data(4)}}},
        {{0}, true, {IDNO}, {"A.txt"}, 0, 1, "", {{"a.txt", "old"}}},
        {{0, 1}, true, {IDYES}, {"A.txt"}, 1, 0, "a.txt\t" + reason + "\r\n", {{"a.txt", Data(0)}}},
        {{1, 5}, false, {IDYES}, {"a.txt"}, 2, 0, "", {{"a.txt", Data(5)}}},
    };
    Load({Named("A.txt"), Named("a.txt"), Named("x.txt", "Dir"), Named("x.txt", "dir"), Named("y.txt", "dir"),
          Named("a.txt")});
    bed_.saveReportAnswer = 1;
    for (const auto& row : table) {
        SCOPED_TRACE(row.failures + std::to_string(row.positions.size()));
        RemoveTree(target_);
        CreateDirectoryA(target_.c_str(), nullptr);
        if (row.oldFile) WriteFileText(target_ + "a.txt", "old");
        boxes_.shown.clear();
        boxes_.answers = row.answers;
        bed_.saveReports.clear();
        SelectPositions(bed_, row.positions);
        RequestSave(bed_, 1);
        std::vector<std::string> asked;
        for (const ShownMessage& m : boxes_.shown) {
            EXPECT_EQ(BOX_YES_NO_CANCEL, m.flags) << m.text;
            asked.push_back(m.text);
        }
        std::vector<std::string> expectedAsked;
        for (const std::string& name : row.asked) expectedAsked.push_back(LibraryText(TEXT_REPLACE_EXISTING, name));
        EXPECT_EQ(expectedAsked, asked);
        ASSERT_EQ(1u, bed_.saveReports.size());
        const SaveReport& r = bed_.saveReports[0].report;
        EXPECT_EQ(row.saved, r.saved);
        EXPECT_EQ(row.kept, r.kept);
        EXPECT_EQ(row.failures.empty() ? 0u : 1u, r.failed);
        EXPECT_EQ(0u, r.stopped);
        EXPECT_EQ(row.failures, bed_.saveReports[0].failures);
        size_t files = 0;
        for (const std::string& f : ListFiles(target_)) files += f.back() != '\\';
        EXPECT_EQ(row.files.size(), files);
        for (const auto& file : row.files) EXPECT_EQ(file.second, ReadFileText(target_ + file.first)) << file.first;
    }

    // A host's save in parts: a later part knows the files of the parts before.
    RemoveTree(target_);
    CreateDirectoryA(target_.c_str(), nullptr);
    bed_.saveReports.clear();
    boxes_.shown.clear();
    for (int part = 0; part < 2; part++) {
        SaveTarget target = {};
        target.size = SAVE_TARGET_SIZE;
        target.overwrite = OVERWRITE_NONE;
        target.doneBefore = (uint32_t)part;
        target.wholeCount = 2;
        strcpy(target.targetDir, target_.c_str());
        bed_.SetOptionBytes(OPT_ARCTARGET, &target, sizeof target);
        SelectPositions(bed_, {part});
        RequestSave(bed_, 1);
    }
    ASSERT_EQ(2u, bed_.saveReports.size());
    EXPECT_EQ(1u, bed_.saveReports[0].report.saved);
    EXPECT_EQ(0u, bed_.saveReports[1].report.kept);
    EXPECT_EQ("a.txt\t" + reason + "\r\n", bed_.saveReports[1].failures);
    EXPECT_EQ(Data(0), ReadFileText(target_ + "A.txt"));
    EXPECT_TRUE(boxes_.shown.empty());
}

// The host is told what a save did; a host that tells the user itself gets
// no message from the engine. A host's target saves without the dialog, with
// the answer for all files it gives, and counts within the host's whole save.
TEST_F(SaveCommands, TheHostHearsTheOutcomeAndCanGiveTheTarget) {
    Load({Named("a.txt"), Named("locked.txt"), Named("c.txt", "sub")});
    extractor_.failCodes[1] = 9;
    RequestSave(bed_, 2);
    ASSERT_EQ(1u, bed_.saveReports.size());
    const SaveReport& r = bed_.saveReports[0].report;
    EXPECT_EQ(SAVE_REPORT_SIZE, r.size);
    EXPECT_EQ(3u, r.entries);
    EXPECT_EQ(2u, r.saved);
    EXPECT_EQ(1u, r.failed);
    EXPECT_EQ(0u, r.stopped);
    EXPECT_EQ(target_, r.targetDir);
    EXPECT_EQ("locked.txt\t" + LibraryText(TEXT_SAVE_FAILED) + "\r\n", bed_.saveReports[0].failures);
    EXPECT_EQ(1u, bed_.NotesOf(DEN_SAVEREPORT).size());
    EXPECT_EQ(1u, bed_.NotesOf(DEN_SAVEREPORT)[0].wParam);
    ASSERT_EQ(1u, boxes_.shown.size());  // the host answered 0: the engine told the user

    // Into the host's directory, existing files kept without a question, no
    // message: the host tells the user.
    ScratchDir other;
    WriteFileText(other.path() + "a.txt", "old");
    SaveTarget target = {};
    target.size = SAVE_TARGET_SIZE;
    target.overwrite = OVERWRITE_NONE;
    target.doneBefore = 40000;
    target.wholeCount = 40003;
    strcpy(target.targetDir, other.path().substr(0, other.path().size() - 1).c_str());
    bed_.SetOptionBytes(OPT_ARCTARGET, &target, sizeof target);
    bed_.saveReportAnswer = 1;
    bed_.saveReports.clear();
    boxes_.shown.clear();
    dialog_.calls = 0;
    std::vector<std::string> counts;
    extractor_.onStep = [&](int16_t entry, int step) {
        if (step != 1) return;
        // What the dialog shows once its pending updates are in.
        HWND progress = bed_.rec()->progressDlg;
        Sleep(3 * PROGRESS_REFRESH_MS);
        MSG m;
        while (PeekMessageA(&m, progress, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        char text[64] = "";
        GetDlgItemTextA(progress, 107, text, sizeof text);
        counts.push_back(std::to_string(entry) + ": " + text);
    };
    RequestSave(bed_, 2);
    EXPECT_EQ(0, dialog_.calls);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ("old", ReadFileText(other.path() + "a.txt"));
    EXPECT_EQ(Data(2), ReadFileText(other.path() + "sub\\c.txt"));
    ASSERT_EQ(1u, bed_.saveReports.size());
    EXPECT_EQ(1u, bed_.saveReports[0].report.kept);
    EXPECT_EQ(1u, bed_.saveReports[0].report.saved);
    EXPECT_EQ(other.path(), bed_.saveReports[0].report.targetDir);
    // Each entry shows its place in the whole save.
    EXPECT_EQ((std::vector<std::string>{"1: 40002 of 40003", "2: 40003 of 40003"}), counts);
    // Taken once: the next save asks again.
    uint8_t after[SAVE_TARGET_SIZE] = {1};
    bed_.CopyOption(OPT_ARCTARGET, after);
    EXPECT_EQ(0u, after[0]);
    RequestSave(bed_, 2);
    EXPECT_EQ(1, dialog_.calls);
}

TEST_F(SaveCommands, SecondOfThreeSelectedFailingStillSavesTheThird) {
    Load({Named("e0"), Named("e1"), Named("e2", "sub"), Named("e3")});
    extractor_.failCodes[2] = 9;
    SelectPositions(bed_, {0, 2, 3});
    RequestSave(bed_, 1);
    EXPECT_EQ((std::vector<int16_t>{0, 2, 3}), extractor_.extracted);
    EXPECT_EQ((std::vector<std::string>{"e0", "e3", "sub\\"}), ListFiles(target_));
    ASSERT_EQ(1u, boxes_.shown.size());
    EXPECT_EQ(SaveReportText(3, {"sub\\e2: " + LibraryText(TEXT_SAVE_FAILED)}), boxes_.shown[0].text);
}

TEST_F(SaveCommands, SaveAllFollowsTheListOrderAndIgnoresTheSelection) {
    Load({Named("c"), Named("a"), Named("b")}, SORT_NAME);
    SelectPositions(bed_, {0});
    RequestSave(bed_, 2);
    EXPECT_EQ((std::vector<int16_t>{1, 2, 0}), extractor_.extracted);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), ListFiles(target_));
}

TEST_F(SaveCommands, NothingSelectedOrDialogCancelledSavesNothing) {
    Load({Named("a"), Named("b")});
    RequestSave(bed_, 1);
    EXPECT_EQ(0, dialog_.calls);
    EXPECT_EQ(0u, bed_.Option(OPT_ARCACTION));

    dialog_.result = 0;
    SelectPositions(bed_, {1});
    RequestSave(bed_, 1);
    RequestSave(bed_, 2);
    EXPECT_EQ(2, dialog_.calls);
    EXPECT_TRUE(extractor_.extracted.empty());
    EXPECT_TRUE(ListFiles(target_).empty());
    EXPECT_EQ(0, bed_.rec()->busy);
}

// The save dialog as a directory chooser: its parameters, where the target
// comes from, and the current directory left as it was whatever the user did.
// The target is chosen with the system's folder picker, with a new-folder
// button and a path box, starting in the folder saved into last; choosing
// leaves the current directory as it was, and a cancel saves nothing.
TEST_F(SaveCommands, TargetFolderPicker) {
    Load({Named("a")});
    std::string elsewhere = scratch_.path() + "elsewhere\\";
    CreateDirectoryA(elsewhere.c_str(), nullptr);
    struct {
        std::string chosen;
        int result;
        std::string start;     // where the picker starts
        std::string expected;  // targetDir afterwards, empty: nothing saved
    } table[] = {
        {target_, 1, "", target_},
        {elsewhere, 1, target_, elsewhere},
        {target_, 0, elsewhere, ""},
        {target_, 1, elsewhere, target_},
    };
    std::string before = CurrentDir();
    for (const auto& row : table) {
        SCOPED_TRACE(row.chosen + " " + std::to_string(row.result));
        RemoveTree(row.chosen);
        CreateDirectoryA(row.chosen.c_str(), nullptr);
        dialog_.chosen = row.chosen;
        dialog_.result = row.result;
        dialog_.onShow = [&] { SetCurrentDirectoryA(scratch_.path().c_str()); };
        RequestSave(bed_, 2);
        EXPECT_EQ(bed_.display(), dialog_.seenOwner);
        EXPECT_EQ((UINT)(BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX), dialog_.seenFlags);
        EXPECT_TRUE(dialog_.seenCallback);
        EXPECT_EQ(LibraryText(TEXT_SAVE_TITLE), dialog_.seenTitle);
        if (!row.start.empty()) {
            EXPECT_EQ(row.start, dialog_.seenStart);
        }
        EXPECT_EQ(row.expected, bed_.rec()->targetDir);
        EXPECT_EQ(!row.expected.empty(), FileExists(row.chosen + "a"));
        EXPECT_EQ(before, CurrentDir());
    }
}

// The system's own folder picker, answered by a timer: it has a tree of
// folders, a path box and a button for a new folder; a folder typed into the
// box and confirmed is the target.
struct RealPickerSeen {
    bool found;
    bool tree, pathBox, newFolder;
    std::string controls;  // class:text of each control, for the failure message
};
RealPickerSeen g_realPicker;
std::string g_typedFolder;
UINT_PTR g_timer;

BOOL CALLBACK NoteControl(HWND child, LPARAM) {
    char cls[64] = "", text[128] = "";
    GetClassNameA(child, cls, sizeof cls);
    GetWindowTextA(child, text, sizeof text);
    g_realPicker.controls += std::string(cls) + ":" + text + " ";
    if (lstrcmpiA(cls, "SysTreeView32") == 0) g_realPicker.tree = true;
    if (lstrcmpiA(cls, "Edit") == 0 && IsWindowVisible(child)) {
        g_realPicker.pathBox = true;
        SetWindowTextA(child, g_typedFolder.c_str());
    }
    if (lstrcmpiA(cls, "Button") == 0 && strstr(text, "older")) g_realPicker.newFolder = true;
    return TRUE;
}

BOOL CALLBACK FindPicker(HWND hwnd, LPARAM) {
    char cls[32] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    if (strcmp(cls, "#32770") != 0 || !IsWindowVisible(hwnd)) return TRUE;
    g_realPicker.found = true;
    EnumChildWindows(hwnd, NoteControl, 0);
    PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
    return FALSE;
}

// A window of another kind that never goes away would hold the test: after a
// while every window of the thread but the bed's is told to close.
int g_ticks;
HWND g_bedWindow;

BOOL CALLBACK CloseAnyWindow(HWND hwnd, LPARAM) {
    if (hwnd != g_bedWindow && IsWindowVisible(hwnd)) {
        PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

void CALLBACK AnswerPicker(HWND, UINT, UINT_PTR, DWORD) {
    // The picker fills its tree after it shows: a moment for that.
    if (++g_ticks < 5) return;
    EnumThreadWindows(GetCurrentThreadId(), FindPicker, 0);
    if (!g_realPicker.found && g_ticks > 50) EnumThreadWindows(GetCurrentThreadId(), CloseAnyWindow, 0);
    if (g_realPicker.found) KillTimer(nullptr, g_timer);
}

TEST(SaveDialogHook, RealFolderPickerTakesATypedFolder) {
    ScratchDir scratch;
    std::string typed = scratch.path() + "typed";
    CreateDirectoryA(typed.c_str(), nullptr);
    HostBed bed;
    TestExtractor extractor(bed);
    MessageBoxes boxes;
    bed.AddChunk({Named("a")}, 0);
    bed.Open();
    g_realPicker = {};
    g_typedFolder = typed;
    g_ticks = 0;
    g_bedWindow = bed.parent();
    g_timer = SetTimer(nullptr, 0, 100, AnswerPicker);
    RequestSave(bed, 2);
    KillTimer(nullptr, g_timer);
    ASSERT_TRUE(g_realPicker.found);
    EXPECT_TRUE(g_realPicker.tree) << g_realPicker.controls;
    EXPECT_TRUE(g_realPicker.pathBox) << g_realPicker.controls;
    EXPECT_TRUE(g_realPicker.newFolder) << g_realPicker.controls;
    EXPECT_EQ(typed + "\\", bed.rec()->targetDir) << g_realPicker.controls;
    EXPECT_EQ(TestExtractor::DefaultData(0), ReadFileText(typed + "\\a"));
}

// The rules come from the file system of the current directory's volume, for
// the entry's name and for each of its directories.
TEST_F(SaveCommands, CurrentVolumeDecidesTheNameRules) {
    struct {
        const char* fileSystem;  // null: the volume cannot be asked
        const char* file;
    } table[] = {
        {"FAT", "Long~Dir.cto\\my~file~.txt"},
        {"ntfs", "Long~Dir.cto\\my~file~.txt"},
        {"HPFS", "Long~Directory\\my~file~1.txt"},
        {"NTFS", "Long Directory\\my file+1.txt"},
        {nullptr, "Long Directory\\my file+1.txt"},
    };
    Load({Named("my file+1.txt", "Long Directory")});
    for (const auto& row : table) {
        SCOPED_TRACE(row.fileSystem ? row.fileSystem : "(none)");
        RemoveTree(target_);
        CreateDirectoryA(target_.c_str(), nullptr);
        VolumeFileSystem volume(row.fileSystem);
        RequestSave(bed_, 2);
        EXPECT_EQ(Data(0), ReadFileText(target_ + row.file));
        EXPECT_LT(0, volume.calls);
        EXPECT_TRUE(volume.nullRoot);
    }
}

// One command asks for the volume's rules once, however many names and
// directories it adapts; the next command asks again.
TEST_F(SaveCommands, VolumeIsAskedOncePerCommand) {
    Load({Named("a.txt", "docs/old"), Named("b.txt", "docs/new"), Named("c.txt"), Named("d.txt", "docs/old")});
    ASSERT_TRUE(volume_.ok());
    for (int command = 1; command <= 2; command++) {
        SCOPED_TRACE(command);
        RemoveTree(target_);
        CreateDirectoryA(target_.c_str(), nullptr);
        RequestSave(bed_, 2);
        EXPECT_EQ((std::vector<std::string>{"c.txt", "docs\\", "docs\\new\\", "docs\\new\\b.txt", "docs\\old\\",
                                            "docs\\old\\a.txt", "docs\\old\\d.txt"}),
                  ListFiles(target_));
        EXPECT_EQ(command, volume_.calls);
    }
    EXPECT_TRUE(boxes_.shown.empty());
}

// Between two entries of a command, as the next one is looked up in the list:
// the command's directories are taken away, and at the third entry a file
// stands where they were.
std::string g_changedTarget;
WNDPROC g_listProc;

LRESULT CALLBACK ChangeTargetBetweenEntries(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == LB_GETITEMDATA && wParam > 0) {
        RemoveTree(g_changedTarget + "docs\\");
        if (wParam == 2) WriteFileText(g_changedTarget + "docs", "a file");
    }
    return CallWindowProcA(g_listProc, hwnd, msg, wParam, lParam);
}

// A directory that the command made and that is gone before its next entry in
// it is made again; one that became a file is reported as without the
// command's knowledge of it.
TEST_F(SaveCommands, DirectoryRemovedDuringTheCommandIsMadeAgain) {
    Load({Named("a.txt", "docs/old"), Named("b.txt", "docs/old"), Named("c.txt", "docs/old")});
    g_changedTarget = target_;
    g_listProc = (WNDPROC)SetWindowLongPtrA(bed_.listBox(), GWLP_WNDPROC, (LONG_PTR)ChangeTargetBetweenEntries);
    RequestSave(bed_, 2);
    SetWindowLongPtrA(bed_.listBox(), GWLP_WNDPROC, (LONG_PTR)g_listProc);
    EXPECT_EQ((std::vector<int16_t>{0, 1}), extractor_.extracted);
    ASSERT_EQ(1u, boxes_.shown.size());
    EXPECT_EQ(SaveReportText(3, {"docs\\old\\c.txt: " + LibraryText(TEXT_FILE_IN_THE_WAY, target_ + "docs")}),
              boxes_.shown[0].text);
    EXPECT_EQ(std::vector<std::string>{"docs"}, ListFiles(target_));
}

// Whether the process's code page reads 0xB9 as the superscript digit one.
bool HasLatinSuperscripts() {
    WCHAR wide = 0;
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xB9", 1, &wide, 1) == 1 && wide == 0x00B9;
}

// Names and directories from the archive never lead outside the target, never
// name a device, hold no character the system cannot hold or that would hide
// what they are, and end in no dot or space that the system would drop.
TEST_F(SaveCommands, HostileNamesStayInsideTheTarget) {
    const bool superscripts = HasLatinSuperscripts();
    const char* com1 = superscripts ? "_COM\xB9" : "COM\xB9";
    const char* lpt3 = superscripts ? "_LPT\xB3.txt" : "LPT\xB3.txt";
    struct {
        const char* path;
        std::string name;
        const char* file;  // relative to the target; null: refused with 65803
    } table[] = {
        {"../up", "a", "up\\a"},
        {"..\\..\\up2", "b", "up2\\b"},
        {"sub/../../x", "c", "sub\\x\\c"},
        {". ./.../y", "d", "y\\d"},
        {"", "..\\e", ".._e"},
        {"", "f/g", "f_g"},
        {"C:/w", "h", "C~\\w\\h"},
        {"/rooted", "i", "rooted\\i"},
        {"\\\\server\\share", "j", "server\\share\\j"},
        {"", "C:k", "C~k"},
        {"", "CON.txt", "_CON.txt"},
        {"", "nul", "_nul"},
        {"aux/Com1", "lpt9.log", "_aux\\_Com1\\_lpt9.log"},
        {"", "CONIN$", "_CONIN$"},
        {"conout$", "conout$.txt", "_conout$\\_conout$.txt"},
        {"", "COM\xB9", com1},
        {"", "LPT\xB3.txt", lpt3},
        {"", "invoice.pdf\n.exe", "invoice.pdf_.exe"},
        {"c\x1B[1m", "a\tb\x01\x7F", "c_[1m\\a_b__"},
        {"tdir2 ", "x2.txt", "tdir2\\x2.txt"},
        {"Z:..", "x.txt", "Z~\\x.txt"},
        {"dots. . ", "f. ", "dots\\f"},
        {"", "CON .", "_CON"},
        {"", "..", nullptr},
        {"", ". .", nullptr},
        {"", "", nullptr},
    };
    std::vector<TestEntry> entries;
    for (const auto& row : table) entries.push_back(Named(row.name, row.path));
    Load(entries);

    // Every accepted entry in one command, then each refused one alone (a
    // refusal stops the command).
    std::vector<int> accepted;
    for (int i = 0; i < (int)entries.size(); i++)
        if (table[i].file) accepted.push_back(i);
    SelectPositions(bed_, accepted);
    RequestSave(bed_, 1);
    EXPECT_TRUE(boxes_.shown.empty());
    for (int i : accepted) EXPECT_EQ(Data((int16_t)i), ReadFileText(target_ + table[i].file)) << table[i].file;
    for (const std::string& f : ListFiles(scratch_.path())) EXPECT_EQ(0u, f.find("out\\")) << f;

    for (int i = 0; i < (int)entries.size(); i++) {
        if (table[i].file) continue;
        SCOPED_TRACE(testing::Message() << table[i].path << " | " << table[i].name.substr(0, 40));
        RemoveTree(target_);
        CreateDirectoryA(target_.c_str(), nullptr);
        boxes_.shown.clear();
        SelectPositions(bed_, {i});
        RequestSave(bed_, 1);
        ASSERT_EQ(1u, boxes_.shown.size());
        const std::string& text = boxes_.shown[0].text;
        const std::string reason = ": " + LibraryText(TEXT_FILE_NOT_MADE);
        EXPECT_EQ(0u, text.find("1 of 1 entries were not saved:\n")) << text;
        EXPECT_EQ(text.size() - reason.size(), text.rfind(reason)) << text;
        EXPECT_EQ(BOX_OK_WARNING, boxes_.shown[0].flags);
        EXPECT_TRUE(ListFiles(target_).empty());
    }
    for (const std::string& f : ListFiles(scratch_.path())) EXPECT_EQ(0u, f.find("out\\")) << f;
}

// Names in a double-byte code page (run under 932): characters whose trail
// byte is '\' (ソ, 表) stay whole in directories and names, and FAT's 8.3 form
// keeps whole characters. Skipped where the code page cannot hold them.
TEST_F(SaveCommands, DoubleByteNamesAreSavedWhole) {
    CPINFO info;
    if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 2) GTEST_SKIP() << "not a double-byte code page";
    const std::string so = AnsiText(L"\u30bd\u30d5\u30c8"), table = AnsiText(L"\u8868.txt");
    const std::string longName = AnsiText(L"\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb.txt");
    ASSERT_EQ('\\', so[1]);     // the trail byte of the first character
    ASSERT_EQ('\\', table[1]);
    Load({Named(table, so), Named(longName, so + "/" + so)});
    RequestSave(bed_, 2);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ((std::vector<std::string>{so + "\\", so + "\\" + so + "\\", so + "\\" + so + "\\" + longName,
                                        so + "\\" + table}),
              ListFiles(target_));
    EXPECT_EQ(Data(0), ReadFileText(target_ + so + "\\" + table));

    // FAT: the stem keeps the whole characters within 8 bytes, the extension 3.
    RemoveTree(target_);
    CreateDirectoryA(target_.c_str(), nullptr);
    VolumeFileSystem fat("FAT");
    SelectPositions(bed_, {1});
    RequestSave(bed_, 1);
    EXPECT_TRUE(boxes_.shown.empty());
    const std::string shortDir = so;  // 6 bytes: whole
    const std::string shortName = AnsiText(L"\u65e5\u672c\u8a9e\u306e.txt");
    EXPECT_EQ((std::vector<std::string>{shortDir + "\\", shortDir + "\\" + shortDir + "\\",
                                        shortDir + "\\" + shortDir + "\\" + shortName}),
              ListFiles(target_));
}

// Names in the UTF-8 code page (run with a UTF-8 manifest): saved whole under
// NTFS rules; FAT's 8.3 form cuts between sequences, never inside one.
TEST_F(SaveCommands, Utf8NamesAreSavedWhole) {
    if (GetACP() != CP_UTF8) GTEST_SKIP() << "not the UTF-8 code page";
    const std::string dir = "\xE4\xB8\xAD\xE6\x96\x87";                                    // 中文, 6 bytes
    const std::string name = dir + "\xE6\x96\x87\xE4\xBB\xB6\xE5\x90\x8D.txt";            // 中文文件名.txt
    const std::string greek = "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5.\xCF\x84\xCE\xBE";  // αβγδε.τξ
    Load({Named(name, dir), Named(greek)});
    RequestSave(bed_, 2);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ((std::vector<std::string>{greek, dir + "\\", dir + "\\" + name}), ListFiles(target_));

    RemoveTree(target_);
    CreateDirectoryA(target_.c_str(), nullptr);
    VolumeFileSystem fat("FAT");
    RequestSave(bed_, 2);
    EXPECT_TRUE(boxes_.shown.empty());
    // 中文 (6 bytes) as the stem of 中文文件名; αβγδ (8 bytes) and τ (2 of 3 bytes).
    EXPECT_EQ((std::vector<std::string>{"\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4.\xCF\x84", dir + "\\",
                                        dir + "\\" + dir + ".txt"}),
              ListFiles(target_));
}

}  // namespace
