// Random records and international settings through the clipboard line: the
// line always ends in CR LF inside its room, whatever the fields and the
// designator texts hold, and no read or write leaves its buffer. The texts as
// drawn (hidden characters as marks) fit their room and hide nothing.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "model/entry_record.h"
#include "output/text_line.h"
#include "vovav/visible_text.h"

// A field's text shown with marks: within its room, and nothing hidden left.
static void CheckShown(const CodePage& cp, const char* text) {
    char shown[VISIBLE_TEXT_SIZE];
    size_t n = ShowHiddenCharacters(cp, text, shown, sizeof shown);
    if (n >= sizeof shown || shown[n] != 0 || strlen(shown) != n) abort();
    // A field of up to 255 bytes is never cut.
    if (strlen(text) <= 255 && n < strlen(text)) abort();
    for (size_t i = 0; i < n; i += CharLengthAt(cp, shown + i)) {
        uint32_t value;
        if (HiddenCharAt(cp, shown + i, &value)) abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 34) return 0;
    // The input: the 32-byte settings block (an allocation of its own, so a
    // designator without terminator shows), an entry count, then the chunk.
    std::vector<uint8_t> intl(data, data + 32);
    int16_t last = (int16_t)(data[32] % 8);
    data += 33;
    size -= 33;
    std::vector<uint8_t> chunk(CHUNK_SIZE, 0xFF);
    memcpy(chunk.data(), data, size < CHUNK_SIZE ? size : CHUNK_SIZE);
    if (size > 64) memcpy(chunk.data() + CHUNK_SIZE - 64, data, 64);

    static bool (*const lead)(uint8_t) = [](uint8_t b) { return b >= 0x81 && b <= 0xFE; };
    const CodePage codePages[] = {SingleByteCodePage(), Utf8CodePage(), {false, lead, false}};
    for (int16_t e = 0; e <= last; e++) {
        EntryFields fields;
        ReadEntryFields(RecordRange(chunk.data(), 0, last, e), &fields);
        std::vector<char> line(ENTRY_LINE_MAX);
        uint32_t n = ComposeEntryLine(intl.data(), fields, codePages[e % 3], line.data());
        if (n < 2 || n >= ENTRY_LINE_MAX || line[n] != 0 || line[n - 2] != '\r' || line[n - 1] != '\n') abort();
        for (const char* text : {fields.name, fields.path, fields.text}) CheckShown(codePages[e % 3], text);
    }
    return 0;
}
