// Finding and pointing in the list: typing the start of a name moves the caret
// to it, a right-button press selects the line under the pointer, and the
// keyboard is back in the list after a command and after every message box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wine/extract_bed.h"
#include "tests/wine/host_bed.h"
#include "tests/wine/iat_patch.h"

namespace {

int Caret(HostBed& bed) { return (int)SendMessageA(bed.listBox(), LB_GETCARETINDEX, 0, 0); }

// The name of the entry on the caret line.
std::string CaretName(HostBed& bed, const std::vector<TestEntry>& entries) {
    int caret = Caret(bed);
    if (caret < 0) return "";
    int32_t entry = (int32_t)SendMessageA(bed.listBox(), LB_GETITEMDATA, caret, 0);
    return entries[(size_t)entry].name;
}

// Types one character into the list box as the keyboard would.
void Type(HostBed& bed, char c) { SendMessageA(bed.listBox(), WM_CHAR, (WPARAM)(unsigned char)c, 1); }

void Pause(HostBed& bed) { bed.rec()->extra.typeAhead.lastTick -= 5000; }

std::vector<int> SelectedLines(HostBed& bed) {
    int n = (int)SendMessageA(bed.listBox(), LB_GETSELCOUNT, 0, 0);
    std::vector<int> lines(n > 0 ? (size_t)n : 0);
    if (n > 0) SendMessageA(bed.listBox(), LB_GETSELITEMS, (WPARAM)n, (LPARAM)lines.data());
    return lines;
}

}  // namespace

// In name and in internal order the letters typed find the next name that
// starts with them, without regard to case; more letters narrow the search
// from the line found, a pause starts a new one behind the caret, the same
// letter again steps on, and the search goes round past the end.
TEST(TypeAhead, FindsNamesByTheirStartInAnyOrder) {
    const std::vector<TestEntry> entries =
        NamedEntries({"copyright", "README.Debian", "changelog.gz", "readme", "NEWS", "README", "reader.txt"});
    struct Step {
        const char* typed;  // typed after a pause
        const char* name;   // the caret line's name afterwards
    };
    struct {
        uint32_t order;
        std::vector<Step> steps;
    } cases[] = {
        {SORT_NAME,
         {{"rea", "reader.txt"}, {"readm", "readme"}, {"n", "NEWS"}, {"c", "changelog.gz"},
          {"cc", "changelog.gz"}, {"c", "copyright"}, {"x", "copyright"}}},
        {SORT_INTERNAL,
         {{"rea", "README.Debian"}, {"r", "readme"}, {"readme.", "README.Debian"}, {"NE", "NEWS"},
          {"c", "copyright"}, {"c", "changelog.gz"}}},
        {SORT_NAME | SORT_DESCENDING, {{"rea", "README.Debian"}, {"readme", "README"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        HostBed bed;
        bed.AddChunk(entries, 0);
        bed.Open(c.order);
        SetFocus(bed.listBox());
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.typed);
            Pause(bed);
            bed.ClearNotes();
            for (const char* p = step.typed; *p; p++) Type(bed, *p);
            EXPECT_EQ(step.name, CaretName(bed, entries));
            // The line found is the one selected line; the host hears of it
            // whenever a letter moved the caret.
            EXPECT_EQ(std::vector<int>{Caret(bed)}, SelectedLines(bed));
        }
    }
}

// Typed characters, as the keyboard gives them to the list (Unicode, a
// character beyond U+FFFF in two halves, through a Unicode message loop), find
// the names that start with those whole characters in the process's code page:
// in UTF-8 of 2, 3 and 4 bytes, in 932 of 2, in 1252 of 1; two characters
// whose first two bytes are the same are told apart. Each case runs where its
// names are in the code page (the test run has 1252, 932 and UTF-8 runs).
TEST(TypeAhead, WholeCharactersOfEveryCodePage) {
    // U+65E5 and U+65E6 share their first two UTF-8 bytes (E6 97); U+1D11E
    // is four bytes in UTF-8 and two halves in UTF-16.
    const std::wstring names[] = {L"\x65E6-b.txt", L"\x65E5-a.txt", L"\x65E5\x672C.txt", L"\x00E9t\x00E9.txt",
                                  L"e.txt", L"\xD834\xDD1E.txt", L"z.txt"};
    struct Case {
        const wchar_t* typed;  // typed after a pause
        const wchar_t* name;   // the caret line's name afterwards
    } cases[] = {
        {L"\x65E6", L"\x65E6-b.txt"},       {L"\x65E5", L"\x65E5-a.txt"},     {L"\x65E5\x672C", L"\x65E5\x672C.txt"},
        {L"\x00C9", L"\x00E9t\x00E9.txt"},  {L"\x00E9t", L"\x00E9t\x00E9.txt"}, {L"e", L"e.txt"},
        {L"\xD834\xDD1E", L"\xD834\xDD1E.txt"}, {L"z", L"z.txt"},
    };
    std::vector<TestEntry> entries;
    for (const std::wstring& n : names) {
        std::string ansi = AnsiText(n.c_str());
        std::wstring back(n.size() + 1, L'\0');
        int length = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &back[0], (int)back.size());
        // Only the names whose every character the code page has.
        if (length <= 0 || back.c_str() != n) continue;
        entries.push_back(TestEntry{});
        entries.back().name = ansi;
    }
    // In the archive's order, the first of two names that share their first
    // bytes comes first.
    HostBed bed;
    bed.AddChunk(entries, 0);
    bed.Open(SORT_INTERNAL);
    SetFocus(bed.listBox());
    int run = 0;
    for (const Case& c : cases) {
        const std::string name = AnsiText(c.name);
        bool present = false;
        for (const TestEntry& e : entries) present = present || e.name == name;
        if (!present) continue;
        SCOPED_TRACE(name);
        run++;
        // From a line that is not the one to be found.
        const std::string z = "z.txt";
        Pause(bed);
        Type(bed, 'z');
        ASSERT_EQ(z, CaretName(bed, entries));
        Pause(bed);
        for (const wchar_t* p = c.typed; *p; p++) PostMessageW(bed.listBox(), WM_CHAR, *p, 1);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        EXPECT_EQ(name, CaretName(bed, entries));
    }
    const UINT acp = GetACP();
    EXPECT_EQ(acp == CP_UTF8 ? 8 : acp == 932 ? 5 : acp == 1252 ? 4 : run, run) << acp;
}

TEST(TypeAhead, UnknownLettersAndControlCharactersMoveNothing) {
    const std::vector<TestEntry> entries = NamedEntries({"alpha", "beta", "gamma"});
    HostBed bed;
    bed.AddChunk(entries, 0);
    bed.Open(SORT_NAME);
    SetFocus(bed.listBox());
    Type(bed, 'b');
    EXPECT_EQ("beta", CaretName(bed, entries));
    bed.ClearNotes();
    for (char c : {'\b', '\r', '\x1B'}) {
        Pause(bed);
        Type(bed, c);
    }
    Pause(bed);
    Type(bed, 'z');
    EXPECT_EQ("beta", CaretName(bed, entries));
    EXPECT_TRUE(bed.NotesOf(DEN_SELECTION).empty());
    // Answers to the list box: the engine has done all there is to do.
    EXPECT_EQ(-2, bed.Send(WM_CHARTOITEM, 'q', (LPARAM)bed.listBox()));
}

// A right-button press on a line that is not selected selects that line alone
// and tells the host before its menu notification; on a selected line the
// selection stays as it is.
TEST(RightClick, SelectsTheLineUnderThePointer) {
    HostBed bed;
    bed.AddChunk(NamedEntries({"a", "b", "c", "d", "e"}), 0);
    bed.Open();
    RECT line2, line4;
    SendMessageA(bed.listBox(), LB_GETITEMRECT, 2, (LPARAM)&line2);
    SendMessageA(bed.listBox(), LB_GETITEMRECT, 4, (LPARAM)&line4);
    auto pressAt = [&](const RECT& line) {
        POINT pt = {line.left + 20, (line.top + line.bottom) / 2};
        ClientToScreen(bed.listBox(), &pt);
        SetCursorPos(pt.x, pt.y);
        bed.ClearNotes();
        return bed.Send(WM_PARENTNOTIFY, WM_RBUTTONDOWN, 0);
    };
    SendMessageA(bed.listBox(), LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 1));

    EXPECT_EQ(0, pressAt(line4));
    EXPECT_EQ(std::vector<int>{4}, SelectedLines(bed));
    EXPECT_EQ(4, Caret(bed));
    ASSERT_EQ(2u, bed.notes.size());
    EXPECT_EQ((UINT)DEN_SELECTION, bed.notes[0].msg);
    EXPECT_EQ(1u, bed.notes[0].wParam);
    EXPECT_EQ((UINT)DEN_CONTEXTMENU, bed.notes[1].msg);

    // Two lines selected, the press on one of them: both stay selected and only
    // the menu notification goes out.
    SendMessageA(bed.listBox(), LB_SETSEL, TRUE, 2);
    pressAt(line2);
    EXPECT_EQ((std::vector<int>{2, 4}), SelectedLines(bed));
    ASSERT_EQ(1u, bed.notes.size());
    EXPECT_EQ((UINT)DEN_CONTEXTMENU, bed.notes[0].msg);

    // Below the last line nothing changes.
    RECT below = line4;
    OffsetRect(&below, 0, 3 * (line4.bottom - line4.top));
    pressAt(below);
    EXPECT_EQ((std::vector<int>{2, 4}), SelectedLines(bed));
}

namespace {

// The engine's real overwrite question, answered Yes by the "user" once it is
// up; what was active and focused when the engine got control back is
// recorded after the engine's own handling of it, at the next step of the
// extraction.
struct RealBoxes {
    static INT_PTR WINAPI Show(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
        SetTimer(nullptr, 0, 150, CloseBox);
        shown++;
        return DialogBoxParamA(instance, name, owner, proc, param);
    }
    static void CALLBACK CloseBox(HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        HWND box = GetActiveWindow();
        if (box) PostMessageA(box, WM_COMMAND, IDYES, 0), PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    static int shown;
};
int RealBoxes::shown;

class CommandFocus : public ExtractBed {};

}  // namespace

// After a question shown while a command runs (the overwrite question over
// the progress dialog), and after the command, the view's top-level window is
// active and the list has the focus: the arrow keys move the caret again.
TEST_F(CommandFocus, FocusComesBackAfterAMessageBoxDuringACommand) {
    Load({Named("a.txt"), Named("b.txt"), Named("c.txt")});
    WriteFileText(target_ + "a.txt", "old");
    ImportPatch real(EngineModule(), "user32.dll", "DialogBoxParamA", (void*)RealBoxes::Show);
    ASSERT_TRUE(real.ok());
    HWND top = bed_.parent();
    SetActiveWindow(top);
    SetFocus(bed_.listBox());
    HWND activeInside = nullptr, focusInside = nullptr;
    extractor_.onStep = [&](int16_t entry, int step) {
        if (entry == 0 && step == 1) {
            activeInside = GetActiveWindow();
            focusInside = GetFocus();
        }
    };
    RealBoxes::shown = 0;
    RequestSave(bed_, 2);
    EXPECT_EQ(1, RealBoxes::shown);
    EXPECT_EQ("data of entry 0", ReadFileText(target_ + "a.txt"));
    EXPECT_EQ(top, activeInside);
    EXPECT_EQ(bed_.listBox(), focusInside);
    EXPECT_EQ(top, GetActiveWindow());
    EXPECT_EQ(bed_.listBox(), GetFocus());

    // The keyboard works: Down moves the caret.
    SendMessageA(bed_.listBox(), LB_SETCARETINDEX, 0, FALSE);
    SendMessageA(GetFocus(), WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(1, Caret(bed_));
}
