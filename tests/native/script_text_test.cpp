// Text for scripts and terminals: control characters as escapes, one line per
// entry.
#include <gtest/gtest.h>

#include "host/formats/script_text.h"

TEST(ScriptText, ControlCharactersBecomeEscapes) {
    struct Case {
        std::string in;
        bool utf8, backslashes;
        std::string out;
    } cases[] = {
        {"plain name.txt", true, true, "plain name.txt"},
        {"a\tb\nc\rd", true, true, "a\\tb\\nc\\rd"},
        {"\x1b]0;title\x07.txt", true, true, "\\033]0;title\\a.txt"},
        {"\x01\x7f\x1f", true, true, "\\001\\177\\037"},
        {"back\\slash", true, true, "back\\\\slash"},
        {"dir\\sub", true, false, "dir\\sub"},
        // C1 controls in UTF-8 (CSI is U+009B); other characters stay.
        {"x\xC2\x9B" "2J\xC2\xA0\xE2\x80\xAE", true, true, "x\\302\\2332J\xC2\xA0\xE2\x80\xAE"},
        // In a single-byte code page those bytes are characters of their own.
        {"x\xC2\x9B", false, true, "x\xC2\x9B"},
        {"", true, true, ""},
        // Runs of plain bytes between escapes, and a lone 0xC2 at the end.
        {"ab\x01" "cd\\ef\xC2", true, true, "ab\\001cd\\\\ef\xC2"},
        {"\x1b" "abc\x1b", false, false, "\\033abc\\033"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, EscapeControls(c.in, c.utf8, c.backslashes)) << c.in;
}
