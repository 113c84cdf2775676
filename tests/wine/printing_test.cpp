// DEM_PRINTRANGE, DEM_PRINTFLAGS and DEM_PRINTPAGE on a memory device context
// with a printable rectangle and a host font of the test's own: the range, what
// each page draws where, and how the pages break.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/strings/qtvlo.h"
#include "tests/support/library_numbers.h"
#include "tests/wine/host_bed.h"
#include "tests/wine/iat_patch.h"

namespace {

struct DrawCall {
    std::string text;
    RECT rect;
    UINT flags;
    HGDIOBJ font;
};

std::vector<DrawCall> g_draws;

int WINAPI RecordingDrawText(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT flags) {
    if (!(flags & DT_CALCRECT)) g_draws.push_back({AnsiText(text, length), *rect, flags, GetCurrentObject(dc, OBJ_FONT)});
    return DrawTextW(dc, text, length, rect, flags);
}

HFONT MakeTestFont() { return CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma"); }

// The test font's metrics, and the height of a word-wrapped text in it.
TEXTMETRICA FontMetrics() {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = MakeTestFont();
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return tm;
}

int MeasureText(const char* text, int width) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = MakeTestFont();
    HGDIOBJ old = SelectObject(dc, font);
    RECT r = {0, 0, width, 100000};
    DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return r.bottom - r.top;
}

struct Range {
    uint16_t started, current, first, last, count;
};

// The host's side of a print job: device, font, output record, request, range.
class PrintJob {
public:
    PrintJob(HostBed& bed, RECT page) : bed_(bed), page_(page), output_(0x40, 0), request_(0x40, 0), range_(10, 0) {
        dc_ = CreateCompatibleDC(nullptr);
        font_ = MakeTestFont();
        tm_ = FontMetrics();

        memcpy(&output_[0x18], &page_, sizeof page_);
        HDC dc = dc_;
        memcpy(&output_[0x2C], &dc, 4);
        bed.rec()->host.outputContext = output_.data();
        uint8_t* range = range_.data();
        memcpy(&request_[0x2C], &range, 4);

        bed.onHostService = [this](HostBed&, uint32_t code, void* buffer) -> uint32_t {
            fontValue_.assign((const uint8_t*)buffer, (const uint8_t*)buffer + 48);
            return code == 2 ? (uint32_t)(uintptr_t)font_ : 0;
        };
        bed.onUseObject = [this](HostBed&, uint32_t object) { oldFont_ = SelectObject(dc_, (HGDIOBJ)(uintptr_t)object); };
        bed.onReleaseObject = [this](HostBed&, uint32_t) { SelectObject(dc_, oldFont_); };
    }
    ~PrintJob() {
        bed_.onHostService = nullptr;
        bed_.onUseObject = bed_.onReleaseObject = nullptr;
        bed_.rec()->host.outputContext = nullptr;
        DeleteDC(dc_);
        DeleteObject(font_);
    }

    LRESULT SetRange(uint32_t scope) {
        memcpy(&request_[4], &scope, 4);
        return bed_.Send(DEM_PRINTRANGE, 0, (LPARAM)request_.data());
    }
    Range range() const {
        Range r;
        memcpy(&r, range_.data(), sizeof r);
        return r;
    }
    // One page starting at top; its draws land in the pages list.
    LRESULT Page(uint16_t top) {
        memcpy(&request_[8], &top, 2);
        g_draws.clear();
        ImportPatch patch(EngineModule(), "user32.dll", "DrawTextW", (void*)RecordingDrawText);
        EXPECT_TRUE(patch.ok());
        LRESULT answer = bed_.Send(DEM_PRINTPAGE, 0, (LPARAM)request_.data());
        pages.push_back(g_draws);
        answers.push_back(answer);
        return answer;
    }
    // Pages from the page's top until the engine answers 0 (at most limit).
    void PrintAll(int limit = 20) {
        while (Page((uint16_t)page_.top) == 1 && (int)pages.size() < limit) {
        }
    }
    // The names drawn on a page: the texts at the left edge, in order.
    std::vector<std::string> NamesOn(size_t page) const {
        std::vector<std::string> out;
        for (const DrawCall& d : pages[page])
            if (d.rect.left == page_.left) out.push_back(d.text);
        return out;
    }
    std::vector<std::string> AllNames() const {
        std::vector<std::string> out;
        for (size_t p = 0; p < pages.size(); p++)
            for (const std::string& n : NamesOn(p)) out.push_back(n);
        return out;
    }
    // Height of a free text drawn at the text column.
    int TextHeight(const char* text) const {
        return MeasureText(text, page_.right - page_.left - 14 * tm_.tmAveCharWidth);
    }

    int H() const { return tm_.tmHeight; }
    int step() const { return tm_.tmHeight + tm_.tmExternalLeading; }
    int A() const { return tm_.tmAveCharWidth; }
    int M() const { return tm_.tmMaxCharWidth; }
    HDC dc() const { return dc_; }
    HFONT font() const { return font_; }
    const std::vector<uint8_t>& fontValue() const { return fontValue_; }

    std::vector<std::vector<DrawCall>> pages;
    std::vector<LRESULT> answers;

private:
    HostBed& bed_;
    RECT page_;
    HDC dc_;
    HFONT font_;
    HGDIOBJ oldFont_ = nullptr;
    TEXTMETRICA tm_;
    std::vector<uint8_t> output_, request_, range_, fontValue_;
};

TestEntry Named(const std::string& name, const std::string& text = "", const std::string& path = "") {
    TestEntry e;
    e.name = name;
    e.text = text;
    e.path = path;
    return e;
}

std::string Lib(uint32_t number) {
    char buf[100];
    LOGetString(number, buf, sizeof buf, 0);
    return buf;
}

// A free text that the printout wraps into n lines in a text column of the
// given width: n words, each too wide to share a line with another. (A line
// break in a text is drawn as a mark, not followed.)
std::string Lines(int n, int width) {
    std::string word = "line";
    while (MeasureText((word + " " + word).c_str(), width) <= MeasureText(word.c_str(), width)) word += 'W';
    std::string s;
    for (int i = 0; i < n; i++) s += i ? " " + word : word;
    return s;
}

const RECT kTallPage = {20, 0, 1500, 3000};

}  // namespace

TEST(Printing, EveryEntryOrTheSelectionInTheOrderShown) {
    const char* names[] = {"kiwi", "apple", "mango", "fig", "banana", "lemon", "cherry", "date", "grape", "olive"};
    std::vector<TestEntry> entries;
    for (const char* n : names) entries.push_back(Named(n));
    for (uint32_t order : {SORT_INTERNAL, SORT_NAME}) {
        HostBed bed;
        bed.AddChunk(entries, 0);
        bed.SetSectionFlags(1);
        bed.Open(order);
        std::vector<int32_t> shown = bed.ListedEntries();
        ASSERT_EQ(10u, shown.size());
        std::vector<std::string> all, selected;
        for (int32_t e : shown) all.push_back(names[e]);
        for (int p : {2, 5, 9}) selected.push_back(names[shown[p]]);
        for (int p : {9, 5, 2}) SendMessageA(bed.listBox(), LB_SETSEL, TRUE, p);

        PrintJob every(bed, kTallPage);
        EXPECT_EQ(1, every.SetRange(1));
        Range r = every.range();
        EXPECT_EQ(1, r.started);
        EXPECT_EQ(0, r.current);
        EXPECT_EQ(0, r.first);
        EXPECT_EQ(9, r.last);
        EXPECT_EQ(10, r.count);
        every.PrintAll();
        EXPECT_EQ(all, every.AllNames()) << "sort order " << order;
        EXPECT_EQ(1u, every.pages.size());

        PrintJob selection(bed, kTallPage);
        EXPECT_EQ(1, selection.SetRange(0));
        r = selection.range();
        EXPECT_EQ(1, r.started);
        EXPECT_EQ(2, r.current);
        EXPECT_EQ(2, r.first);
        EXPECT_EQ(9, r.last);
        EXPECT_EQ(3, r.count);
        selection.PrintAll();
        EXPECT_EQ(selected, selection.AllNames()) << "sort order " << order;
        EXPECT_EQ(0, selection.answers.back());
    }
}

TEST(Printing, EveryEntryWaitsForTheWholeSection) {
    HostBed bed;
    bed.AddChunk({Named("a"), Named("b")}, 0);
    bed.Open();
    bed.readAheadCalls = 0;
    bed.onReadAhead = [](HostBed& b) {
        if (b.readAheadCalls == 2) b.AddChunk({Named("c"), Named("d"), Named("e")}, 2);
        if (b.readAheadCalls == 3) b.SetSectionFlags(1);
        if (b.readAheadCalls >= 2) b.Send(DEM_NEWDATA);
    };
    PrintJob job(bed, kTallPage);
    EXPECT_EQ(1, job.SetRange(1));
    EXPECT_EQ(3, bed.readAheadCalls);
    Range r = job.range();
    EXPECT_EQ(0, r.first);
    EXPECT_EQ(4, r.last);
    EXPECT_EQ(5, r.count);
    job.PrintAll();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e"}), job.AllNames());
}

TEST(Printing, EmptyRangesPrintNothing) {
    struct Case {
        const char* what;
        bool entries;
        uint32_t scope;
    } cases[] = {{"every entry of an empty list", false, 1}, {"nothing selected", true, 0}};
    for (const Case& c : cases) {
        HostBed bed;
        if (c.entries) bed.AddChunk({Named("a"), Named("b")}, 0);
        bed.SetSectionFlags(1);
        bed.Open();
        PrintJob job(bed, kTallPage);
        EXPECT_EQ(1, job.SetRange(c.scope)) << c.what;
        EXPECT_EQ(0, job.range().count) << c.what;
        EXPECT_EQ(0, job.Page(0)) << c.what;
        EXPECT_TRUE(job.pages[0].empty()) << c.what;
        EXPECT_TRUE(bed.serviceCodes.empty()) << c.what;
    }
}

// DEM_PRINTFLAGS may come at any time: before the open and after the close too.
TEST(Printing, PrintFlagsSetsOneFieldOnly) {
    HostBed bed;
    const char* stages[] = {"before the open", "while open", "after the close"};
    for (int stage = 0; stage < 3; stage++) {
        if (stage == 1) bed.Open();
        if (stage == 2) bed.Close();
        std::vector<uint8_t> block(0x60, 0xCC);
        EXPECT_EQ(1, bed.Send(DEM_PRINTFLAGS, 0, (LPARAM)block.data())) << stages[stage];
        for (size_t i = 0; i < block.size(); i++) {
            uint8_t want = i >= 0x48 && i < 0x4C ? (i == 0x48 ? 1 : 0) : 0xCC;
            EXPECT_EQ(want, block[i]) << stages[stage] << " byte " << i;
        }
    }
}

TEST(Printing, ColumnsLineStepsAndTheHostFont) {
    HostBed bed;
    TestEntry full = Named("full.txt");
    full.date = (16 << 9) | (3 << 5) | 7;
    full.time = (13 << 11) | (5 << 5) | 4;
    full.size = 123;
    full.code = 2;
    TestEntry reserved = Named("real-name");
    reserved.size = 0xFFFFFFFFu;
    const std::string text2 = Lines(2, 1500 - 20 - 14 * FontMetrics().tmAveCharWidth);
    ASSERT_LE(text2.size(), 255u);
    bed.AddChunk({full, Named("path-only", "", "dir/sub"), Named("text-only", text2), Named("both", "note", "p/q"),
                  reserved, Named("plain")},
                 0);
    bed.SetSectionFlags(1);
    std::vector<uint8_t> fontValue(48);
    for (int i = 0; i < 48; i++) fontValue[i] = (uint8_t)(i + 1);
    bed.SetOptionBytes(OPT_PRINTFONT, fontValue.data(), fontValue.size());
    bed.Open();

    const RECT page = {20, 0, 1500, 3000};
    PrintJob job(bed, page);
    // A drawing state the engine must replace.
    SetTextColor(job.dc(), RGB(255, 0, 0));
    SetBkColor(job.dc(), RGB(0, 0, 255));
    SetBkMode(job.dc(), OPAQUE);
    SetTextAlign(job.dc(), TA_UPDATECP);
    SelectObject(job.dc(), GetStockObject(WHITE_PEN));

    job.SetRange(1);
    EXPECT_EQ(0, job.Page(10));
    const int s = job.step(), A = job.A(), M = job.M(), left = page.left, indent = left + 14 * A;
    const int t2 = job.TextHeight(text2.c_str()), t1 = job.TextHeight("note");
    ASSERT_TRUE(A > 0 && M > 0 && s > 0 && t2 > t1) << "the test font has usable metrics";
    // The texts of line 1 end an average character before the next column.
    const int date = left + 14 * M, time = date + 12 * A, size = date + 27 * A, code = date + 43 * A,
              right = page.right;
    const UINT nameFlags = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL, textFlags = DT_WORDBREAK | DT_NOPREFIX;
    struct Expected {
        std::string text;
        int left, right, top;
        UINT flags;
    } expected[] = {
        {"full.txt", left, date - A, 10, nameFlags},
        {"03/07/96", date, time - A, 10, DT_WORDBREAK | DT_EDITCONTROL},
        {"01:05:08 PM", time, size - A, 10, DT_WORDBREAK | DT_EDITCONTROL},
        {"123" + Lib(TEXT_SIZE_UNIT), size, code - A, 10, DT_WORDBREAK | DT_EDITCONTROL},
        {Lib(TEXT_CODE_0 + 2), code, right, 10, DT_WORDBREAK},
        {"path-only", left, date - A, 10 + s, nameFlags},
        {"", code, right, 10 + s, DT_WORDBREAK},
        {"dir\\sub", indent, right, 10 + 2 * s, textFlags},
        {"text-only", left, date - A, 10 + 3 * s, nameFlags},
        {"", code, right, 10 + 3 * s, DT_WORDBREAK},
        {text2, indent, right, 10 + 4 * s, textFlags},
        {"both", left, date - A, 10 + 4 * s + t2, nameFlags},
        {"", code, right, 10 + 4 * s + t2, DT_WORDBREAK},
        {"p\\q", indent, right, 10 + 5 * s + t2, textFlags},
        {"note", indent, right, 10 + 6 * s + t2, textFlags},
        {Lib(TEXT_RESERVED_NAME), left, date - A, 10 + 6 * s + t2 + t1, nameFlags},
        {Lib(TEXT_RESERVED_SIZE), size, code - A, 10 + 6 * s + t2 + t1, DT_WORDBREAK | DT_EDITCONTROL},
        {"", code, right, 10 + 6 * s + t2 + t1, DT_WORDBREAK},
        {"plain", left, date - A, 10 + 7 * s + t2 + t1, nameFlags},
        {"", code, right, 10 + 7 * s + t2 + t1, DT_WORDBREAK},
    };
    const std::vector<DrawCall>& draws = job.pages[0];
    ASSERT_EQ(sizeof expected / sizeof expected[0], draws.size());
    for (size_t i = 0; i < draws.size(); i++) {
        EXPECT_EQ(expected[i].text, draws[i].text) << i;
        EXPECT_EQ(expected[i].left, draws[i].rect.left) << draws[i].text;
        EXPECT_EQ(expected[i].top, draws[i].rect.top) << draws[i].text;
        EXPECT_EQ(expected[i].right, draws[i].rect.right) << draws[i].text;
        EXPECT_EQ(page.bottom, draws[i].rect.bottom) << draws[i].text;
        EXPECT_EQ(expected[i].flags, draws[i].flags) << draws[i].text;
        EXPECT_EQ((HGDIOBJ)job.font(), draws[i].font) << draws[i].text;
    }

    // The host's font object came from the print font option and was used and
    // given back once around the page.
    EXPECT_EQ(std::vector<uint32_t>{2}, bed.serviceCodes);
    EXPECT_EQ(fontValue, job.fontValue());
    EXPECT_EQ(std::vector<uint32_t>{(uint32_t)(uintptr_t)job.font()}, bed.usedObjects);
    EXPECT_EQ(bed.usedObjects, bed.releasedObjects);

    EXPECT_EQ(RGB(0, 0, 0), GetTextColor(job.dc()));
    EXPECT_EQ(RGB(255, 255, 255), GetBkColor(job.dc()));
    EXPECT_EQ(TRANSPARENT, GetBkMode(job.dc()));
    EXPECT_EQ(0u, GetTextAlign(job.dc()));
    EXPECT_EQ(GetStockObject(BLACK_PEN), GetCurrentObject(job.dc(), OBJ_PEN));
}

// On paper as on screen, a control character in a name, path or free text is
// drawn as its mark: a line feed neither hides the rest of a name nor adds a
// line.
// A name too long for its column (with blanks, or without one) and a size
// too long for its own (13 digits and the unit) wrap inside their columns:
// no text of line 1 reaches into the next column, and the folder line comes
// right below the lines the name took.
TEST(Printing, TextsTooLongForTheirColumnWrapInsideIt) {
    const TEXTMETRICA tm = FontMetrics();
    const int A = tm.tmAveCharWidth, M = tm.tmMaxCharWidth;
    const int columnChars = 14 * M / A;
    std::string blanks;
    while ((int)blanks.size() < columnChars * 2) blanks += "word ";
    const std::string names[] = {std::string((size_t)columnChars * 2, 'e') + ".txt", blanks + "end.txt"};
    std::vector<TestEntry> entries;
    for (const std::string& n : names) {
        TestEntry e = Named(n, "", "its/folder");
        e.size = 1234567890123ll;
        e.date = (16 << 9) | (3 << 5) | 7;
        e.time = (13 << 11) | (5 << 5) | 4;
        e.code = 2;
        entries.push_back(e);
    }
    entries.push_back(Named("after"));
    HostBed bed;
    bed.AddChunk(entries, 0);
    bed.SetSectionFlags(1);
    bed.Open();
    const RECT page = {20, 0, 20 + 14 * M + 60 * A, 3000};
    PrintJob job(bed, page);
    job.SetRange(1);
    EXPECT_EQ(0, job.Page(0));
    const int date = page.left + 14 * M;
    const int edges[] = {page.left, date, date + 12 * A, date + 27 * A, date + 43 * A, (int)page.right};
    const int indent = page.left + 14 * A;
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = MakeTestFont();
    HGDIOBJ old = SelectObject(dc, font);
    int lineBottom = 0, wrapped = 0, folders = 0;
    for (const DrawCall& d : job.pages[0]) {
        RECT measured = d.rect;
        DrawTextA(dc, d.text.c_str(), -1, &measured, d.flags | DT_CALCRECT);
        for (int k = 0; k < 4; k++)
            if (d.rect.left == edges[k]) {
                EXPECT_LE(measured.right, edges[k + 1]) << d.text;
                if (!d.text.empty() && measured.bottom > lineBottom) lineBottom = measured.bottom;
                // The names took more than a line (the sizes too, in a font whose digits are wide).
                if (k == 0) wrapped += d.text != "after" && measured.bottom - measured.top > job.H();
            }
        if (d.rect.left == indent) {
            EXPECT_EQ(lineBottom - job.H() + job.step(), d.rect.top) << d.text;
            folders++;
        }
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    EXPECT_EQ(2, wrapped);
    EXPECT_EQ(2, folders);
}

TEST(Printing, ControlCharactersInArchiveTextsPrintAsMarks) {
    HostBed bed;
    bed.AddChunk({Named("invoice.pdf\n.exe", "one\ntwo\x7F", "dir\t/x"), Named("next")}, 0);
    bed.SetSectionFlags(1);
    bed.Open();
    PrintJob job(bed, kTallPage);
    job.SetRange(1);
    EXPECT_EQ(0, job.Page(0));
    std::vector<std::string> texts;
    for (const DrawCall& d : job.pages[0])
        if (!d.text.empty()) texts.push_back(d.text);
    EXPECT_EQ((std::vector<std::string>{"invoice.pdf^J.exe", "dir^I\\x", "one^Jtwo^?", "next"}), texts);
    // The free text takes one line: the next entry follows three steps down.
    EXPECT_EQ(3 * job.step(), job.pages[0].back().rect.top);
}

TEST(Printing, PagePositionIsSigned16Bit) {
    HostBed bed;
    bed.AddChunk({Named("a")}, 0);
    bed.SetSectionFlags(1);
    bed.Open();
    PrintJob job(bed, kTallPage);
    job.SetRange(1);
    job.Page(0xFFF6);
    ASSERT_FALSE(job.pages[0].empty());
    EXPECT_EQ(-10, job.pages[0][0].rect.top);
}

TEST(Printing, PagesBreakBetweenWholeEntries) {
    // Page heights are set from the font's metrics so that each case breaks
    // at a known entry; s is one line step, H the character height.
    struct Case {
        const char* what;
        std::vector<TestEntry> entries;
        int bottom;  // in units computed below
        std::vector<std::vector<std::string>> pages;
    };
    const TEXTMETRICA tm = FontMetrics();
    const int H = tm.tmHeight, s = H + tm.tmExternalLeading;
    // A narrow page, so that a free text of a field's 255 bytes can be taller
    // than a page.
    const int right = 20 + 14 * tm.tmAveCharWidth + 20 * tm.tmAveCharWidth, column = 20 * tm.tmAveCharWidth;
    const int t3 = MeasureText(Lines(3, column).c_str(), column);
    Case cases[] = {
        {"a free text that does not fit starts the next page",
         {Named("a"), Named("b"), Named("c", Lines(3, column))},
         3 * s + t3 - 1,
         {{"a", "b"}, {"c"}}},
        {"one entry left: 1, then 0",
         {Named("a"), Named("b"), Named("c")},
         2 * s + H - 1,
         {{"a", "b"}, {"c"}}},
        {"a text taller than a page is printed alone at the top of a page",
         {Named("a"), Named("b", Lines(80, column)), Named("c")},
         10 * s,
         {{"a"}, {"b"}, {"c"}}},
        {"an entry with its path line must fit whole",
         {Named("a"), Named("b", "", "dir")},
         2 * s + H - 1,
         {{"a"}, {"b"}}},
    };
    for (const Case& c : cases) {
        HostBed bed;
        bed.AddChunk(c.entries, 0);
        bed.SetSectionFlags(1);
        bed.Open();
        const RECT page = {20, 0, right, c.bottom};
        PrintJob job(bed, page);
        job.SetRange(1);
        job.PrintAll();
        ASSERT_EQ(c.pages.size(), job.pages.size()) << c.what;
        for (size_t p = 0; p < c.pages.size(); p++) {
            EXPECT_EQ(c.pages[p], job.NamesOn(p)) << c.what << ", page " << p;
            EXPECT_EQ(p + 1 < c.pages.size() ? 1 : 0, job.answers[p]) << c.what << ", page " << p;
            // Every entry starts on the page, and a single line is never cut.
            for (const DrawCall& d : job.pages[p]) {
                EXPECT_LE(d.rect.top + H, page.bottom) << c.what << ": " << d.text;
            }
        }
    }
}

TEST(Printing, EntryThatCannotBeLocatedIsPassedOver) {
    HostBed bed;
    bed.AddChunk({Named("a"), Named("b"), Named("c")}, 0);
    bed.SetSectionFlags(1);
    bed.Open();
    SendMessageA(bed.listBox(), LB_SETITEMDATA, 1, 999);
    PrintJob job(bed, kTallPage);
    job.SetRange(1);
    EXPECT_EQ(0, job.Page(0));
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), job.NamesOn(0));
    // Nothing is drawn for it and it takes no room.
    EXPECT_EQ(job.step(), job.pages[0].back().rect.top);
}
