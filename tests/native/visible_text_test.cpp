// Texts of the archive as shown on screen and on paper: every character that
// would hide or act on the layout drawn as its mark, in each kind of code page,
// and the cut of a text that does not fit its room.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "vovav/code_page.h"
#include "vovav/visible_text.h"

namespace {

bool FakeLead(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

const CodePage kSingleByte = SingleByteCodePage();
const CodePage kUtf8 = Utf8CodePage();
const CodePage kDoubleByte = {false, FakeLead, false};

std::string Shown(const CodePage& cp, const std::string& text, size_t room = VISIBLE_TEXT_SIZE) {
    char out[VISIBLE_TEXT_SIZE + 8];
    memset(out, 'Z', sizeof out);
    size_t n = ShowHiddenCharacters(cp, text.c_str(), out, room);
    EXPECT_EQ(n, strlen(out));
    EXPECT_LT(n, room);
    EXPECT_EQ('Z', out[room]);
    return out;
}

TEST(VisibleText, HiddenCharactersShowAsMarks) {
    struct {
        const char* text;
        const char* singleByte;  // also the double-byte code page's
        const char* utf8;
    } table[] = {
        {"invoice.pdf\n.exe", "invoice.pdf^J.exe", "invoice.pdf^J.exe"},
        {"\x01\x1B\x1F\x7F\t\r", "^A^[^_^?^I^M", "^A^[^_^?^I^M"},
        {"R&D notes.txt", "R&D notes.txt", "R&D notes.txt"},
        // RLO makes "invoice" RLO "fdp.exe" read as "invoiceexe.pdf".
        {"invoice\xE2\x80\xAE" "fdp.exe", "invoice\xE2\x80\xAE" "fdp.exe", "invoice<U+202E>fdp.exe"},
        {"\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\x8B\xE2\x80\x8D\xEF\xBB\xBF", "\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\x8B\xE2\x80\x8D\xEF\xBB\xBF",
         "<U+2066><U+2069><U+200B><U+200D><U+FEFF>"},
        {"a\xC2\x85" "b\xD8\x9C\xC2\xAD\xE2\x80\xA8", "a\xC2\x85" "b\xD8\x9C\xC2\xAD\xE2\x80\xA8", "a<U+0085>b<U+061C><U+00AD><U+2028>"},
        // Ordinary characters, and bytes that form no character, stay as they are.
        {"\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xE2\x80", "\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xE2\x80",
         "\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xE2\x80"},
        {"", "", ""},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.singleByte, Shown(kSingleByte, row.text)) << row.text;
        EXPECT_EQ(row.singleByte, Shown(kDoubleByte, row.text)) << row.text;
        EXPECT_EQ(row.utf8, Shown(kUtf8, row.text)) << row.text;
    }
}

TEST(VisibleText, ControlAfterALeadByteIsACharacterOfItsOwn) {
    EXPECT_EQ("\x82^J.exe", Shown(kDoubleByte, "\x82\n.exe"));
    EXPECT_EQ("\x82^?", Shown(kSingleByte, "\x82\x7F"));
    EXPECT_EQ("\x82^?", Shown(kDoubleByte, "\x82\x7F"));
    EXPECT_EQ(2u, CharLengthAt(kDoubleByte, "\x82\x40"));
    EXPECT_EQ(1u, CharLengthAt(kDoubleByte, "\x82\x1F"));
    EXPECT_EQ(1u, CharLengthAt(kDoubleByte, "\x82"));
    EXPECT_EQ(3u, CharLengthAt(kUtf8, "\xE2\x80\xAE"));
    EXPECT_EQ(1u, CharLengthAt(kUtf8, "\xE2\x80"));
    EXPECT_EQ(1u, CharLengthAt(kSingleByte, "\xE2\x80\xAE"));
}

TEST(VisibleText, TheLongestFieldFitsAndATextCutKeepsWholeMarks) {
    // 255 bytes of two-byte C1 controls: each mark is four times as long.
    std::string c1;
    while (c1.size() + 2 <= 255) c1 += "\xC2\x85";
    std::string shown = Shown(kUtf8, c1);
    EXPECT_EQ(c1.size() / 2 * 8, shown.size());
    std::string controls(255, '\n');
    EXPECT_EQ(510u, Shown(kSingleByte, controls).size());

    struct {
        const CodePage* cp;
        const char* text;
        size_t room;
        const char* shown;
    } cuts[] = {
        {&kSingleByte, "ab\ncd", 4, "ab"},
        {&kSingleByte, "ab\ncd", 3, "ab"},
        {&kSingleByte, "ab\ncd", 5, "ab^J"},
        {&kUtf8, "a\xE2\x80\xAE", 9, "a"},
        {&kUtf8, "a\xE2\x80\xAE", 10, "a<U+202E>"},
        {&kUtf8, "a\xE4\xB8\xAD", 4, "a"},
        {&kDoubleByte, "a\x82\x40", 3, "a"},
        {&kSingleByte, "abc", 1, ""},
    };
    for (const auto& row : cuts) {
        std::string got = Shown(*row.cp, row.text, row.room);
        EXPECT_EQ(row.shown, got) << row.text << " in " << row.room;
    }
}

}  // namespace
