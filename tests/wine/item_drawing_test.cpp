// What a drawn list line contains: texts, positions, fonts, colours and draw
// flags per column, the focus frame, the horizontal extent, and measuring.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/support/library_numbers.h"
#include "tests/wine/host_bed.h"
#include "tests/wine/iat_patch.h"
#include "view/columns.h"
#include "vovav/host_libs.h"

namespace {

struct DrawnText {
    std::string text;
    RECT rect;
    UINT flags;
    HGDIOBJ font;
    COLORREF textColor;
    COLORREF bkColor;
    int bkMode;
};

struct Fill {
    RECT rect;
    HBRUSH brush;
    HGDIOBJ selectedBrush;
};

struct LibraryCall {
    uint32_t number;
    uint32_t size;
};

// What the engine did to the test's memory DC (the list box's own painting
// uses other DCs and is left out).
struct Observed {
    HDC dc = nullptr;
    std::vector<DrawnText> texts;
    std::vector<Fill> fills;
    std::vector<RECT> focusFrames;
    std::vector<std::string> measured;
    std::vector<LibraryCall> library;
    void Clear() {
        texts.clear();
        fills.clear();
        focusFrames.clear();
        measured.clear();
        library.clear();
    }
} g_seen;

typedef uint32_t(__cdecl* LOGetStringFn)(uint32_t, char*, uint32_t, uint32_t);
LOGetStringFn g_realLOGetString;

// Every measured text is this many pixels per character wide.
const int kExtentPerChar = 7;

int WINAPI RecordDrawText(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT flags) {
    if (dc == g_seen.dc)
        g_seen.texts.push_back({AnsiText(text, count), *rect, flags, GetCurrentObject(dc, OBJ_FONT), GetTextColor(dc),
                                GetBkColor(dc), GetBkMode(dc)});
    return DrawTextW(dc, text, count, rect, flags);
}

int WINAPI RecordFillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (dc == g_seen.dc) g_seen.fills.push_back({*rect, brush, GetCurrentObject(dc, OBJ_BRUSH)});
    return FillRect(dc, rect, brush);
}

BOOL WINAPI RecordFocusRect(HDC dc, const RECT* rect) {
    if (dc == g_seen.dc) g_seen.focusFrames.push_back(*rect);
    return DrawFocusRect(dc, rect);
}

BOOL WINAPI SteerTextExtent(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    BOOL ok = GetTextExtentPoint32W(dc, text, count, size);
    if (dc == g_seen.dc) {
        g_seen.measured.push_back(AnsiText(text, count));
        size->cx = kExtentPerChar * count;
    }
    return ok;
}

uint32_t __cdecl RecordLOGetString(uint32_t number, char* dest, uint32_t size, uint32_t zero) {
    g_seen.library.push_back({number, size});
    return g_realLOGetString(number, dest, size, zero);
}

std::string Library(uint32_t number) {
    char buf[256] = {0};
    LOGetString(number, buf, sizeof buf, 0);
    return buf;
}

// Patches the engine's drawing imports and hands out a memory DC to draw on.
class DrawProbe {
public:
    DrawProbe()
        : text_(EngineModule(), "user32.dll", "DrawTextW", (void*)RecordDrawText),
          fill_(EngineModule(), "user32.dll", "FillRect", (void*)RecordFillRect),
          focus_(EngineModule(), "user32.dll", "DrawFocusRect", (void*)RecordFocusRect),
          extent_(EngineModule(), "gdi32.dll", "GetTextExtentPoint32W", (void*)SteerTextExtent),
          library_(EngineModule(), "QTVLO.dll", "LOGetString", (void*)RecordLOGetString) {
        g_realLOGetString = (LOGetStringFn)library_.original();
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, 1200, 40);
        oldBitmap_ = SelectObject(dc_, bitmap_);
        g_seen.Clear();
        g_seen.dc = dc_;
    }
    ~DrawProbe() {
        g_seen.dc = nullptr;
        SelectObject(dc_, oldBitmap_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    bool ok() const { return text_.ok() && fill_.ok() && focus_.ok() && extent_.ok() && library_.ok(); }
    HDC dc() const { return dc_; }

private:
    ImportPatch text_, fill_, focus_, extent_, library_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ oldBitmap_;
};

struct DrawRequest {
    UINT item;
    UINT action = ODA_DRAWENTIRE;
    UINT state = 0;
    int right = 500;
    UINT ctlType = ODT_LISTBOX;
};

// Sends WM_DRAWITEM for one line, as the list box would, on the probe's DC.
void Draw(HostBed& bed, const DrawProbe& probe, const DrawRequest& req) {
    DRAWITEMSTRUCT d = {};
    d.CtlType = req.ctlType;
    d.CtlID = LIST_BOX_ID;
    d.itemID = req.item;
    d.itemAction = req.action;
    d.itemState = req.state;
    d.hwndItem = bed.listBox();
    d.hDC = probe.dc();
    d.rcItem = {0, 0, req.right, 20};
    d.itemData = (ULONG_PTR)SendMessageA(bed.listBox(), LB_GETITEMDATA, req.item, 0);
    EXPECT_EQ(0, bed.Send(WM_DRAWITEM, LIST_BOX_ID, (LPARAM)&d));
}

UINT PositionOf(HostBed& bed, int32_t entry) {
    std::vector<int32_t> listed = bed.ListedEntries();
    for (size_t i = 0; i < listed.size(); i++)
        if (listed[i] == entry) return (UINT)i;
    ADD_FAILURE() << "entry " << entry << " is not listed";
    return 0;
}

// The texts of a line that carry characters (an empty text draws nothing).
std::vector<std::string> VisibleTexts() {
    std::vector<std::string> out;
    for (const DrawnText& t : g_seen.texts)
        if (!t.text.empty()) out.push_back(t.text);
    return out;
}

// The column layout the view measured when it opened.
int Left(const ArchiveDisplay* rec, ListColumn column) { return rec->extra.columns.left[column]; }
int Right(const ArchiveDisplay* rec, ListColumn column) {
    return column == COLUMN_PATH ? 0x7FFF : rec->extra.columns.left[column] + rec->extra.columns.width[column];
}

const UINT kOneLine = DT_SINGLELINE | DT_END_ELLIPSIS;

const uint16_t kDate = (16 << 9) | (3 << 5) | 7;  // 7 March 1996
const uint16_t kTime = (13 << 11) | (5 << 5) | 4;  // 13:05:08

TestEntry FullEntry() {
    TestEntry e;
    e.name = "R&D notes.txt";
    e.date = kDate;
    e.time = kTime;
    e.size = 1234;
    e.code = 1;
    e.path = "docs/old/drafts";
    e.text = "first & last";
    return e;
}

}  // namespace

TEST(ItemDrawing, FullEntryColumnsFontsColoursAndFlags) {
    HostBed bed(500, 300);
    bed.AddChunk({FullEntry()}, 0);
    bed.Open();
    DrawProbe probe;
    ASSERT_TRUE(probe.ok());
    ArchiveDisplay* rec = bed.rec();
    const int a = rec->aveCharWidth;
    ASSERT_GT(a, 0);

    struct {
        bool selected;
        int16_t offset;
    } cases[] = {{false, 0}, {true, 0}, {false, 37}, {true, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << " offset " << c.offset);
        rec->horzOffset = c.offset;
        g_seen.Clear();
        Draw(bed, probe, {0, ODA_DRAWENTIRE, c.selected ? (UINT)ODS_SELECTED : 0u});

        const int h = c.offset;
        const int pathLeft = Left(rec, COLUMN_PATH) - h;
        const int open = 0x7FFF - h;
        const std::string path = "docs\\old\\drafts";
        // Each fixed column is drawn in its own place; the path and the text
        // behind it reach as far as they need. No text breaks onto a second line.
        struct {
            std::string text;
            int left;
            int right;
            UINT flags;
            HFONT font;
        } expected[] = {
            {"R&D notes.txt", Left(rec, COLUMN_NAME) - h, Right(rec, COLUMN_NAME) - h, kOneLine | DT_NOPREFIX,
             rec->boldFont},
            {"03/07/96", Left(rec, COLUMN_DATE) - h, Right(rec, COLUMN_DATE) - h, kOneLine, rec->normalFont},
            {"01:05:08 PM", Left(rec, COLUMN_TIME) - h, Right(rec, COLUMN_TIME) - h, kOneLine, rec->normalFont},
            {"1234" + Library(TEXT_SIZE_UNIT), Left(rec, COLUMN_SIZE) - h, Right(rec, COLUMN_SIZE) - h, kOneLine,
             rec->normalFont},
            {Library(TEXT_CODE_1), Left(rec, COLUMN_CODE) - h, Right(rec, COLUMN_CODE) - h, kOneLine,
             rec->normalFont},
            {path, pathLeft, open, kOneLine | DT_NOPREFIX, rec->normalFont},
            {"first & last", pathLeft + kExtentPerChar * (int)path.size() + 3 * a, open, kOneLine | DT_NOPREFIX,
             rec->normalFont},
        };
        ASSERT_EQ(sizeof expected / sizeof expected[0], g_seen.texts.size());
        const COLORREF ink = c.selected ? RGB(255, 255, 255) : RGB(0, 0, 0);
        const COLORREF paper = c.selected ? RGB(0, 0, 0) : RGB(255, 255, 255);
        for (size_t i = 0; i < g_seen.texts.size(); i++) {
            const DrawnText& t = g_seen.texts[i];
            EXPECT_EQ(expected[i].text, t.text) << i;
            EXPECT_EQ(expected[i].left, t.rect.left) << t.text;
            EXPECT_EQ(expected[i].right, t.rect.right) << t.text;
            EXPECT_EQ(expected[i].flags, t.flags) << t.text;
            EXPECT_EQ((HGDIOBJ)expected[i].font, t.font) << t.text;
            EXPECT_EQ(0, t.rect.top) << t.text;
            EXPECT_EQ(20, t.rect.bottom) << t.text;
            EXPECT_EQ(ink, t.textColor) << t.text;
            EXPECT_EQ(paper, t.bkColor) << t.text;
            EXPECT_EQ(OPAQUE, t.bkMode) << t.text;
        }
        // The path is measured whole, with its backslashes, and so is the text
        // behind it: the line's extent ends with it.
        EXPECT_EQ((std::vector<std::string>{path, "first & last"}), g_seen.measured);
        EXPECT_EQ(pathLeft + h + kExtentPerChar * (int)(path.size() + strlen("first & last")) + 4 * a,
                  rec->widestLine);

        // The background: the item rectangle itself, with the stock brush selected.
        ASSERT_EQ(1u, g_seen.fills.size());
        HGDIOBJ stock = GetStockObject(c.selected ? BLACK_BRUSH : WHITE_BRUSH);
        EXPECT_EQ(stock, (HGDIOBJ)g_seen.fills[0].brush);
        EXPECT_EQ(stock, g_seen.fills[0].selectedBrush);
        EXPECT_EQ(500, g_seen.fills[0].rect.right);
        EXPECT_EQ(0, g_seen.fills[0].rect.left);
        EXPECT_TRUE(g_seen.focusFrames.empty());
    }
    // Our fonts and brush are not left behind in the caller's DC.
    EXPECT_NE((HGDIOBJ)rec->boldFont, GetCurrentObject(probe.dc(), OBJ_FONT));
    EXPECT_NE((HGDIOBJ)rec->normalFont, GetCurrentObject(probe.dc(), OBJ_FONT));
}

// A date order the formatter does not know fills no digit place: they show as
// blanks, never as bytes of another field.
TEST(ItemDrawing, UnknownDateOrderShowsBlankDigits) {
    HostBed bed(500, 300);
    std::vector<uint8_t> intl(32, 0);
    intl[2] = '/';
    intl[3] = ':';
    intl[30] = 7;
    bed.SetOptionBytes(OPT_INTL, intl.data(), intl.size());
    bed.AddChunk({FullEntry()}, 0);
    bed.Open();
    DrawProbe probe;
    ASSERT_TRUE(probe.ok());
    Draw(bed, probe, {0});
    ASSERT_GE(g_seen.texts.size(), 2u);
    EXPECT_EQ("R&D notes.txt", g_seen.texts[0].text);
    EXPECT_EQ("  /  /  ", g_seen.texts[1].text);
}

// A name, path or free text of the archive never draws a control character:
// a line feed would wrap "invoice.pdf" + LF + ".exe" in its one-line box so
// that only "invoice.pdf" shows. Each is drawn as its mark, and the free
// text starts behind the path as drawn.
TEST(ItemDrawing, ControlCharactersInArchiveTextsDrawAsMarks) {
    TestEntry hostile = FullEntry();
    hostile.name = "invoice.pdf\n.exe";
    hostile.path = "docs/\told\r";
    hostile.text = "\x1B[8mhidden\x7F";
    HostBed bed(500, 300);
    bed.AddChunk({hostile}, 0);
    bed.Open();
    DrawProbe probe;
    ASSERT_TRUE(probe.ok());
    ArchiveDisplay* rec = bed.rec();
    Draw(bed, probe, {0});

    ASSERT_EQ(7u, g_seen.texts.size());
    EXPECT_EQ("invoice.pdf^J.exe", g_seen.texts[0].text);
    EXPECT_EQ("docs\\^Iold^M", g_seen.texts[5].text);
    EXPECT_EQ("^[[8mhidden^?", g_seen.texts[6].text);
    EXPECT_EQ((std::vector<std::string>{"docs\\^Iold^M", "^[[8mhidden^?"}), g_seen.measured);
    const int pathLeft = Left(rec, COLUMN_PATH);
    EXPECT_EQ(pathLeft + kExtentPerChar * (int)strlen("docs\\^Iold^M") + 3 * rec->aveCharWidth,
              g_seen.texts[6].rect.left);
}

TEST(ItemDrawing, ReservedEntryShowsLibraryTexts) {
    HostBed bed(500, 300);
    TestEntry reserved = FullEntry();
    reserved.size = 0xFFFFFFFFll;
    // The same with a size field that claims far more bytes than a size has.
    TestEntry longSize = FullEntry();
    longSize.size = -1;
    longSize.raw = {ARCF_SIZE, 0, 200, 0};
    longSize.raw.resize(4 + 200, 0xFF);
    bed.AddChunk({reserved, longSize}, 0);
    bed.Open();
    DrawProbe probe;
    ASSERT_TRUE(probe.ok());
    ArchiveDisplay* rec = bed.rec();

    for (int entry = 0; entry < 2; entry++) {
        SCOPED_TRACE(entry);
        g_seen.Clear();
        Draw(bed, probe, {PositionOf(bed, entry)});
        std::vector<std::string> want = {Library(TEXT_RESERVED_NAME), "03/07/96",      "01:05:08 PM",
                                         Library(TEXT_RESERVED_SIZE), Library(TEXT_CODE_1), "docs\\old\\drafts",
                                         "first & last"};
        EXPECT_EQ(want, VisibleTexts());
        ASSERT_EQ(7u, g_seen.texts.size());
        EXPECT_EQ((HGDIOBJ)rec->boldFont, g_seen.texts[0].font);
        EXPECT_EQ(Left(rec, COLUMN_NAME), g_seen.texts[0].rect.left);
        EXPECT_EQ(Left(rec, COLUMN_SIZE), g_seen.texts[3].rect.left);
        // Both library texts are fetched with room for 80 bytes; the unit of a
        // formatted size is not asked for.
        int reservedTexts = 0;
        for (const LibraryCall& call : g_seen.library) {
            EXPECT_NE((uint32_t)TEXT_SIZE_UNIT, call.number);
            if (call.number == TEXT_RESERVED_NAME || call.number == TEXT_RESERVED_SIZE) {
                EXPECT_EQ(80u, call.size) << call.number;
                reservedTexts++;
            }
        }
        EXPECT_EQ(2, reservedTexts);
    }
}

TEST(ItemDrawing, LibraryTextRoomOfSizeAndCode) {
    HostBed bed;
    bed.AddChunk({FullEntry()}, 0);
    bed.Open();
    DrawProbe probe;
    ASSERT_TRUE(probe.ok());
    Draw(bed, probe, {0});
    // The unit lands behind the four digits with 59 bytes of room; the code
    // text gets 79.
    ASSERT_EQ(2u, g_seen.library.size());
    EXPECT_EQ((uint32_t)TEXT_SIZE_UNIT, g_seen.library[0].number);
    EXPECT_EQ(59u, g_seen.library[0].size);
    EXPECT_EQ((uint32_t)TEXT_CODE_1, g_seen.library[1].number);
    EXPECT_EQ(79u, g_seen.library[1].size);
}

TEST(ItemDrawing, EmptyAndPartialEntries) {
    HostBed bed(500, 300);
    TestEntry noFields;
    noFields.hasName = false;
    TestEntry zeroDateTime;
    zeroDateTime.name = "zero";
    zeroDateTime.date = 0;
    zeroDateTime.time = 0;  // midnight exactly is not shown either
    TestEntry textOnly;
    textOnly.name = "t";
    textOnly.text = "comment";
    TestEntry emptyName = FullEntry();
    emptyName.name = "";
    bed.AddChunk({noFields, zeroDateTime, textOnly, emptyName}, 0);
    bed.Open();
    DrawProbe probe;
    ASSERT_TRUE(probe.ok());
    ArchiveDisplay* rec = bed.rec();
    const int pathLeft = Left(rec, COLUMN_PATH);

    struct {
        int entry;
        std::vector<std::string> texts;
    } table[] = {
        {0, {}},
        {1, {"zero"}},
        {2, {"t", "comment"}},
        {3, {"03/07/96", "01:05:08 PM", "1234" + Library(TEXT_SIZE_UNIT), Library(TEXT_CODE_1), "docs\\old\\drafts", "first & last"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.entry);
        g_seen.Clear();
        Draw(bed, probe, {PositionOf(bed, row.entry)});
        EXPECT_EQ(row.texts, VisibleTexts());
        EXPECT_EQ(1u, g_seen.fills.size());
        // Name and code columns are always drawn, empty when the field is missing.
        ASSERT_GE(g_seen.texts.size(), 2u);
        EXPECT_EQ((HGDIOBJ)rec->boldFont, g_seen.texts[0].font);
    }
    // Without a path the text starts where the path would.
    g_seen.Clear();
    Draw(bed, probe, {PositionOf(bed, 2)});
    ASSERT_FALSE(g_seen.texts.empty());
    EXPECT_EQ("comment", g_seen.texts.back().text);
    EXPECT_EQ(pathLeft, g_seen.texts.back().rect.left);
    EXPECT_EQ(std::vector<std::string>{"comment"}, g_seen.measured);
}

TEST(ItemDrawing, LineWithoutALocatableEntryShowsNothingOfOtherLookups) {
    HostBed bed(500, 300);
    bed.AddChunk({FullEntry(), FullEntry()}, 0);
    bed.Open();
    DrawProbe probe;
    ASSERT_TRUE(probe.ok());

    // Line 1 now names an entry that no chunk holds; line 0 is drawn first,
    // so its fields were the last ones in the field buffer.
    SendMessageA(bed.listBox(), LB_SETITEMDATA, PositionOf(bed, 1), 500);
    Draw(bed, probe, {PositionOf(bed, 0)});
    ASSERT_EQ(7u, VisibleTexts().size());
    for (UINT state : {0u, (UINT)ODS_SELECTED}) {
        g_seen.Clear();
        Draw(bed, probe, {1, ODA_DRAWENTIRE, state});
        EXPECT_EQ(std::vector<std::string>{}, VisibleTexts());
        ASSERT_EQ(1u, g_seen.fills.size());
        EXPECT_EQ(GetStockObject(state ? BLACK_BRUSH : WHITE_BRUSH), (HGDIOBJ)g_seen.fills[0].brush);
    }
    // The place behind the last line carries no entry and shows none either.
    g_seen.Clear();
    Draw(bed, probe, {2});
    EXPECT_EQ(std::vector<std::string>{}, VisibleTexts());
    EXPECT_EQ(1u, g_seen.fills.size());
}

TEST(ItemDrawing, WhichRequestsDrawWhat) {
    HostBed bed;
    bed.AddChunk({FullEntry(), FullEntry()}, 0);
    bed.Open();
    DrawProbe probe;
    ASSERT_TRUE(probe.ok());
    struct {
        const char* what;
        DrawRequest req;
        size_t fills;
        size_t texts;
        size_t frames;
    } table[] = {
        {"draw entire", {0, ODA_DRAWENTIRE}, 1, 7, 0},
        {"selection change", {1, ODA_SELECT, ODS_SELECTED}, 1, 7, 0},
        {"selected with focus", {1, ODA_DRAWENTIRE, ODS_SELECTED | ODS_FOCUS}, 1, 7, 0},
        {"focus only", {1, ODA_FOCUS, ODS_FOCUS}, 0, 0, 1},
        {"focus of an empty list", {(UINT)-1, ODA_FOCUS, ODS_FOCUS}, 0, 0, 0},
        {"draw of item -1", {(UINT)-1, ODA_DRAWENTIRE}, 0, 0, 0},
        {"beyond the end", {3, ODA_DRAWENTIRE}, 0, 0, 0},
        {"unknown action", {0, 0}, 0, 0, 0},
        {"combined actions", {0, ODA_DRAWENTIRE | ODA_FOCUS}, 0, 0, 0},
        {"not a list box", {0, ODA_DRAWENTIRE, 0, 500, ODT_COMBOBOX}, 0, 0, 0},
        {"focus, not a list box", {0, ODA_FOCUS, 0, 500, ODT_BUTTON}, 0, 0, 0},
    };
    for (const auto& row : table) {
        g_seen.Clear();
        Draw(bed, probe, row.req);
        EXPECT_EQ(row.fills, g_seen.fills.size()) << row.what;
        EXPECT_EQ(row.texts, VisibleTexts().size()) << row.what;
        EXPECT_EQ(row.frames, g_seen.focusFrames.size()) << row.what;
    }
    // The focus frame covers the item rectangle as given, not the drawing one.
    g_seen.Clear();
    Draw(bed, probe, {0, ODA_FOCUS, ODS_FOCUS, 300});
    ASSERT_EQ(1u, g_seen.focusFrames.size());
    EXPECT_EQ(300, g_seen.focusFrames[0].right);
    EXPECT_EQ(20, g_seen.focusFrames[0].bottom);
}

// The list's horizontal extent is the right edge of the last text a line
// drew, an average character to spare; the line's own rectangle and the
// window's width do not count, and the extent never shrinks.
TEST(ItemDrawing, ExtentFollowsTheTextsDrawn) {
    TestEntry bare;
    bare.name = "bare";
    TestEntry longPath = FullEntry();
    longPath.path = std::string(180, 'p');
    longPath.text = "";
    TestEntry shortPath = FullEntry();
    shortPath.path = "a";
    shortPath.text = "";
    HostBed bed(500, 300);
    bed.AddChunk({bare, longPath, shortPath}, 0);
    bed.Open();
    bed.Pump();
    DrawProbe probe;
    ASSERT_TRUE(probe.ok());
    ArchiveDisplay* rec = bed.rec();
    const int a = rec->aveCharWidth;

    rec->widestLine = 0;
    struct {
        int entry;
        int right;
        int16_t widest;
        bool rangeSetAgain;
    } steps[] = {
        {0, 500, (int16_t)(Right(rec, COLUMN_CODE) + a), true},
        {1, 300, (int16_t)(Left(rec, COLUMN_PATH) + kExtentPerChar * 180 + a), true},
        {2, 2000, (int16_t)(Left(rec, COLUMN_PATH) + kExtentPerChar * 180 + a), false},
        {0, 500, (int16_t)(Left(rec, COLUMN_PATH) + kExtentPerChar * 180 + a), false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.entry);
        bed.ClearNotes();
        g_seen.Clear();
        Draw(bed, probe, {PositionOf(bed, step.entry), ODA_DRAWENTIRE, 0, step.right});
        EXPECT_EQ(step.widest, rec->widestLine);
        EXPECT_EQ(step.rangeSetAgain, !bed.NotesOf(DEN_HSCROLLENABLE).empty());
    }
    // Wider than the display: the host is told to scroll, with a range that
    // ends at the extent in page-size mode or a page before it otherwise.
    bed.ClearNotes();
    const int32_t size[4] = {0, 0, 500, 300};
    bed.Send(DEM_SIZE, 0, (LPARAM)size);
    std::vector<Notification> range = bed.NotesOf(DEN_HSCROLLRANGE);
    ASSERT_EQ(1u, range.size());
    const int widest = rec->widestLine;
    const int max = (int)HIWORD(range[0].lParam);
    EXPECT_TRUE(max == widest || max == widest - 500) << max;
}

// Drawn for real: a long name, path and free text each stay on the line's one
// row of text, and nothing shows in the band below it, where a text broken
// onto a second line would show the top of its characters.
TEST(ItemDrawing, NoTextIsDrawnBelowItsLine) {
    TestEntry e = FullEntry();
    e.name = "a name of many words that is far too long for the room of a name";
    e.path = "usr/share/doc/a folder with blanks/and another one/and one more/to be long";
    e.text = "a free text with blanks that goes on and on and on and on";
    HostBed bed(500, 300);
    bed.AddChunk({e}, 0);
    bed.Open();
    ArchiveDisplay* rec = bed.rec();
    const int band = rec->textHeight;
    const int lineHeight = rec->itemHeight;
    ASSERT_LT(band, lineHeight);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    const int width = 1600;
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, lineHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (UINT state : {0u, (UINT)ODS_SELECTED}) {
        SCOPED_TRACE(state);
        DRAWITEMSTRUCT d = {};
        d.CtlType = ODT_LISTBOX;
        d.CtlID = LIST_BOX_ID;
        d.itemID = 0;
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = state;
        d.hwndItem = bed.listBox();
        d.hDC = dc;
        d.rcItem = {0, 0, width, lineHeight};
        d.itemData = (ULONG_PTR)SendMessageA(bed.listBox(), LB_GETITEMDATA, 0, 0);
        bed.Send(WM_DRAWITEM, LIST_BOX_ID, (LPARAM)&d);
        const COLORREF paper = state ? RGB(0, 0, 0) : RGB(255, 255, 255);
        int inked = 0, below = 0;
        for (int y = 0; y < lineHeight; y++)
            for (int x = 0; x < width; x++) {
                if (GetPixel(dc, x, y) == paper) continue;
                if (y < band) inked++;
                else below++;
            }
        EXPECT_GT(inked, 0);
        EXPECT_EQ(0, below);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// A long path is readable to its end: once its line has been painted, the
// horizontal range reaches the path's right edge, and scrolling fully right
// shows it.
TEST(ItemDrawing, ScrollingRightReachesTheEndOfALongPath) {
    TestEntry e = FullEntry();
    e.text = "";
    e.path = "usr/share/doc/some-package-common/help/en-US/text/shared/options/"
             "a-rather-long-file-name-in-a-deep-folder/and/more/folders/below/it/to/the/end";
    HostBed bed(500, 300);
    bed.AddChunk({FullEntry(), e}, 0);
    bed.Open();
    ArchiveDisplay* rec = bed.rec();
    InvalidateRect(bed.listBox(), nullptr, TRUE);
    UpdateWindow(bed.listBox());
    bed.Pump();

    std::string shown = e.path;
    for (char& c : shown)
        if (c == '/') c = '\\';
    HDC dc = GetDC(bed.listBox());
    HGDIOBJ old = SelectObject(dc, rec->normalFont);
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, shown.c_str(), (int)shown.size(), &extent);
    SelectObject(dc, old);
    ReleaseDC(bed.listBox(), dc);
    const int pathEnd = Left(rec, COLUMN_PATH) + extent.cx;
    ASSERT_GT(pathEnd, 500);
    EXPECT_GE(rec->widestLine, pathEnd);
    EXPECT_LE(rec->widestLine, pathEnd + 2 * rec->aveCharWidth);

    bed.Send(WM_HSCROLL, SB_RIGHT, 0);
    EXPECT_GE(rec->horzOffset + (int)rec->clientWidth, pathEnd);
}

TEST(ItemDrawing, MeasureAnswersOnlyListLines) {
    HostBed bed(500, 300);
    bed.AddChunk({FullEntry(), FullEntry(), FullEntry()}, 0);
    bed.Open();
    ArchiveDisplay* rec = bed.rec();
    ASSERT_EQ(3, rec->entryCount);
    struct {
        UINT ctlType;
        UINT item;
        bool answered;
    } table[] = {
        {ODT_LISTBOX, 0, true},      {ODT_LISTBOX, 2, true},        {ODT_LISTBOX, 3, false},
        {ODT_LISTBOX, (UINT)-1, false}, {ODT_COMBOBOX, 0, false}, {ODT_MENU, 1, false},
    };
    for (const auto& row : table) {
        MEASUREITEMSTRUCT mi = {};
        mi.CtlType = row.ctlType;
        mi.CtlID = LIST_BOX_ID;
        mi.itemID = row.item;
        mi.itemWidth = 11;
        mi.itemHeight = 13;
        EXPECT_EQ(0, bed.Send(WM_MEASUREITEM, LIST_BOX_ID, (LPARAM)&mi));
        if (row.answered) {
            EXPECT_EQ(600u, mi.itemWidth) << row.item;
            EXPECT_EQ((UINT)rec->textHeight + 4, mi.itemHeight) << row.item;
        } else {
            EXPECT_EQ(11u, mi.itemWidth) << row.ctlType << "/" << row.item;
            EXPECT_EQ(13u, mi.itemHeight) << row.ctlType << "/" << row.item;
        }
    }
}
