#include "output/text_line.h"

#include <string.h>

#include "view/field_format.h"
#include "vovav/protocol.h"

// Reads a 16- or 32-bit value field; a short field is padded with zeros.
static bool ReadValueField(const EntryRange& range, uint8_t tag, uint8_t* value) {
    memset(value, 0, FIELD_TEXT_ROOM);
    return ReadEntryField(range, value, tag, 0) > 0;
}

void BackslashPath(char* path) {
    for (char* p = path; *p; p++)
        if (*p == '/') *p = '\\';
}

void ReadEntryLineFields(const EntryRange& range, EntryLineFields* f) {
    uint8_t value[FIELD_TEXT_ROOM];
    f->name[0] = 0;
    ReadEntryField(range, (uint8_t*)f->name, ARCF_NAME, 1);

    f->hasDate = ReadValueField(range, ARCF_DATE, value);
    f->date = ReadU16(value);
    f->hasTime = ReadValueField(range, ARCF_TIME, value);
    f->time = ReadU16(value);
    f->hasSize = ReadValueField(range, ARCF_SIZE, value);
    f->size = ReadU32(value);
    f->hasCode = ReadValueField(range, ARCF_CODE, value);
    f->code = ReadU16(value);

    f->path[0] = 0;
    ReadEntryField(range, (uint8_t*)f->path, ARCF_PATH, 1);
    BackslashPath(f->path);
    f->text[0] = 0;
    f->textLength = ReadEntryField(range, (uint8_t*)f->text, ARCF_TEXT, 1);
}

namespace {

// Appends to the line, never past its room: three bytes are kept for CR LF
// and the NUL, so a line always ends properly.
struct LineWriter {
    char* line;
    uint32_t length;

    void Byte(char c) {
        if (length < ENTRY_LINE_MAX - 3) line[length++] = c;
    }
    void Text(const char* text) {
        while (*text) Byte(*text++);
    }
    void TabText(const char* text) {
        Byte('\t');
        Text(text);
    }
};

}  // namespace

uint32_t ComposeEntryLine(const uint8_t intlSettings[32], const EntryLineFields& f, char* line) {
    // Formatter outputs with room to spare over what each writes.
    char value[128];
    LineWriter w = {line, 0};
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
        FormatEntrySize(value, f.size);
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
