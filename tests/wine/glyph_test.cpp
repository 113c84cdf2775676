// Glyphs of names in many scripts in the engine's own list fonts, with the
// fonts the system links to them: each character must draw as itself, not as
// the box a font draws for a character it lacks.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/wine/host_bed.h"

namespace {

const int kCell = 48;

// The pixels of one character drawn black on white in the font.
std::vector<uint32_t> Rendered(HFONT font, const std::wstring& character) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kCell;
    info.bmiHeader.biHeight = -kCell;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT r = {0, 0, kCell, kCell};
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, character.c_str(), (int)character.size(), &r, DT_NOPREFIX | DT_SINGLELINE);
    GdiFlush();
    std::vector<uint32_t> pixels((const uint32_t*)bits, (const uint32_t*)bits + kCell * kCell);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool Blank(const std::vector<uint32_t>& pixels) {
    for (uint32_t p : pixels)
        if ((p & 0xFFFFFF) != 0xFFFFFF) return false;
    return true;
}

}  // namespace

TEST(Glyphs, NamesInManyScriptsDrawTheirOwnGlyphs) {
    HostBed bed;
    TestEntry e;
    e.name = "a";
    bed.AddChunk({e}, 0);
    bed.Open();
    struct {
        const wchar_t* character;
        const char* script;
    } table[] = {
        {L"\u4e2d", "Chinese"},  {L"\u6587", "Chinese"},  {L"\u65e5", "Japanese kanji"},
        {L"\u306e", "Hiragana"}, {L"\u30d5", "Katakana"}, {L"\ud55c", "Hangul"},
        {L"\u0416", "Cyrillic"}, {L"\u03a9", "Greek"},    {L"\u00e9", "Latin with accent"},
        {L"\u2605", "symbol"},   {L"\u2665", "symbol"},   {L"\u2713", "symbol"},
    };
    // U+0378 is not assigned: no font has a glyph for it, so it draws as the
    // font's box for a missing character.
    for (HFONT font : {bed.rec()->normalFont, bed.rec()->boldFont}) {
        ASSERT_NE(nullptr, font);
        std::vector<uint32_t> missing = Rendered(font, L"\u0378");
        for (const auto& row : table) {
            SCOPED_TRACE(row.script);
            std::vector<uint32_t> drawn = Rendered(font, row.character);
            EXPECT_FALSE(Blank(drawn));
            EXPECT_NE(missing, drawn) << "drawn as the missing-glyph box";
        }
    }
}
