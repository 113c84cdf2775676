#include "output/text_line.h"

#include <string.h>

#include "view/field_format.h"
#include "vovav/protocol.h"

namespace {

// Appends to the line, never past its room: three bytes are kept for CR LF
// and the NUL, so a line always ends properly. A text that does not fit ends
// after its last whole character.
struct LineWriter {
    char* line;
    uint32_t length;
    const CodePage& cp;

    void Byte(char c) {
        if (length < ENTRY_LINE_MAX - 3) line[length++] = c;
    }
    void Text(const char* text) {
        for (size_t n; *text; text += n) {
            // A byte below 0x80 is a character of its own in every code page.
            n = (uint8_t)*text < 0x80 ? 1 : CharLengthAt(cp, text);
            if (length + n > ENTRY_LINE_MAX - 3) return;
            for (size_t i = 0; i < n; i++) line[length++] = text[i];
        }
    }
    void TabText(const char* text) {
        Byte('\t');
        Text(text);
    }
};

}  // namespace

uint32_t ComposeEntryLine(const uint8_t intlSettings[32], const EntryFields& f, const CodePage& cp, char* line) {
    // Formatter outputs with room to spare over what each writes.
    char value[128];
    LineWriter w = {line, 0, cp};
    w.Text(f.name);
    if (f.hasDate) {
        // The date formatter leaves the digit places of an unknown date order
        // as they were: blanks then.
        memset(value, ' ', sizeof value);
        FormatEntryDate(intlSettings, value, f.date);
        w.TabText(value);
    }
    if (f.hasTime) {
        value[0] = 0;
        FormatEntryTime(intlSettings, value, f.time);
        w.TabText(value);
    }
    if (f.hasSize) {
        value[0] = 0;
        FormatEntrySize(value, f.wholeSize);
        w.TabText(value);
    }
    value[0] = 0;
    if (f.hasCode) FormatEntryCode(value, f.code);
    w.TabText(value);
    if (f.path[0]) w.TabText(f.path);
    if (f.textLength >= 1) w.TabText(f.text);
    line[w.length++] = '\r';
    line[w.length++] = '\n';
    line[w.length] = 0;
    return w.length;
}

uint32_t GrownTextBlockSize(uint32_t blockSize, uint32_t used, uint32_t lineLength) {
    uint32_t size = blockSize;
    while (size - used < lineLength) size += TEXT_BLOCK_STEP;
    if (size - used - lineLength < TEXT_BLOCK_RESERVE) size += TEXT_BLOCK_STEP;
    return size;
}
