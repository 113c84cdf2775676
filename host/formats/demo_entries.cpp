#include "host/formats/demo_entries.h"

#include <stdio.h>
#include <string.h>

#include "vovav/protocol.h"

namespace {

// A fixed mixing of the entry number: the demo is the same on every run.
uint32_t Mix(uint32_t index, uint32_t salt) {
    uint32_t x = index * 0x9E3779B1u + salt * 0x85EBCA77u + 0x6B43A9B5u;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

const char* const kDirectories[] = {
    "",
    "",
    "docs",
    "docs/manual",
    "docs/manual/images",
    "src",
    "src/engine",
    "src/view",
    "src/extract",
    "data/2019/summer",
    "data/2020",
    "tools/scripts",
    "Projects/Old Drafts",
    "letters",
};
const uint32_t kDirectoryCount = sizeof kDirectories / sizeof kDirectories[0];

const char* const kStems[] = {
    "report", "budget", "notes", "invoice", "summary", "minutes", "draft", "setup",
    "readme", "photo", "scan", "chapter", "appendix", "main", "layout", "parser",
    "Quarterly Results", "meeting notes", "letter-to-the-board", "INSTALL", "config", "backup",
    "\303\234bersicht",  // a letter beyond ASCII (U+00DC), in UTF-8
};
const uint32_t kStemCount = sizeof kStems / sizeof kStems[0];

struct Extension {
    const char* text;
    uint16_t code;  // the usual storage method for such a file
};
const Extension kExtensions[] = {
    {".txt", 1}, {".doc", 1}, {".xls", 2}, {".bmp", 3}, {".jpg", 0}, {".exe", 4},
    {".dll", 4}, {".c", 1},   {".h", 1},   {".ini", 0}, {".html", 2}, {".document", 3},
    {"", 1},
};
const uint32_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];

const char* const kTexts[] = {
    "Checked by the nightly build",
    "Revised after the review",
    "Final version, do not edit",
    "Scanned at 300 dpi",
    ("Contains the figures of the second quarter together with the notes of the auditors, "
     "who asked for the travel costs to be shown apart from the other expenses"),
    "Old copy",
    "Signed",
};
const uint32_t kTextCount = sizeof kTexts / sizeof kTexts[0];

void CopyText(char* dest, size_t size, const char* text) {
    size_t n = strlen(text);
    if (n >= size) n = size - 1;
    memcpy(dest, text, n);
    dest[n] = 0;
}

uint16_t PackDate(uint32_t year, uint32_t month, uint32_t day) {
    return (uint16_t)(((year - 1980) << 9) | (month << 5) | day);
}

uint16_t PackTime(uint32_t hours, uint32_t minutes, uint32_t seconds) {
    return (uint16_t)((hours << 11) | (minutes << 5) | (seconds / 2));
}

// Mostly small files, some large ones: the number of significant bits is spread
// evenly, and every 400th entry is a few megabytes.
uint32_t DemoSize(uint32_t index) {
    if (index % 400 == 399) return 1000000u + Mix(index, 7) % 3000000u;
    uint32_t bits = Mix(index, 8) % 18;
    return Mix(index, 9) & ((1u << bits) - 1u);
}

enum : uint32_t { CONTENT_LINE = 64 };

// A stem in the code page asked for; Latin-1 holds every letter of the stems.
void CopyStem(char* dest, size_t size, const char* utf8, const CharEncoder* codePage) {
    static const CharEncoder latin1 = {nullptr, EncodeLatin1Char, '?'};
    size_t n = ConvertUtf8(codePage ? *codePage : latin1, utf8, strlen(utf8), dest, size - 1, nullptr);
    dest[n] = 0;
}

}  // namespace

void DemoEntryAt(uint32_t index, DemoEntry* out, const CharEncoder* codePage) {
    memset(out, 0, sizeof *out);
    CopyText(out->path, sizeof out->path, kDirectories[Mix(index, 1) % kDirectoryCount]);

    uint32_t year = 1985 + Mix(index, 3) % 40;
    uint32_t month = 1 + Mix(index, 4) % 12;
    uint32_t day = 1 + Mix(index, 5) % 28;
    out->date = PackDate(year, month, day);
    uint32_t clock = Mix(index, 6);
    out->time = PackTime(clock % 24, (clock >> 8) % 60, (clock >> 16) % 60);

    if (index % 37 == 20) {
        // A folder entry: its own name, the directory above it, no data.
        snprintf(out->name, sizeof out->name, "folder-%04u", (unsigned)index);
        out->code = DEMO_CODE_FOLDER;
        out->size = 0;
    } else {
        const Extension& ext = kExtensions[Mix(index, 2) % kExtensionCount];
        char stem[DEMO_NAME_MAX];
        CopyStem(stem, sizeof stem, kStems[index % kStemCount], codePage);
        snprintf(out->name, sizeof out->name, "%s-%04u%s", stem, (unsigned)index, ext.text);
        out->code = ext.code;
        out->size = index == DEMO_RESERVED_ENTRY ? 0xFFFFFFFFu : DemoSize(index);
    }
    if (Mix(index, 10) % 4 == 0) CopyText(out->text, sizeof out->text, kTexts[Mix(index, 11) % kTextCount]);
}

void DemoRecord(const DemoEntry& entry, RecordBuilder* record) {
    RecordReset(record);
    RecordAddText(record, ARCF_NAME, entry.name);
    RecordAddU16(record, ARCF_DATE, entry.date);
    RecordAddU16(record, ARCF_TIME, entry.time);
    RecordAddU16(record, ARCF_CODE, entry.code);
    if (entry.path[0]) RecordAddText(record, ARCF_PATH, entry.path);
    if (entry.text[0]) RecordAddText(record, ARCF_TEXT, entry.text);
    RecordAddU32(record, ARCF_SIZE, entry.size);  // always last
}

void DemoChunkerReset(DemoChunker* chunker, uint32_t total, const CharEncoder* codePage) {
    chunker->total = total > DEMO_MAX_ENTRIES ? (uint32_t)DEMO_MAX_ENTRIES : total;
    chunker->next = 0;
    chunker->codePage = codePage;
}

bool DemoNextChunk(DemoChunker* chunker, ChunkBuilder* chunk) {
    if (chunker->next >= chunker->total) return false;
    ChunkReset(chunk, (int16_t)chunker->next);
    while (chunker->next < chunker->total) {
        DemoEntry entry;
        RecordBuilder record;
        DemoEntryAt(chunker->next, &entry, chunker->codePage);
        DemoRecord(entry, &record);
        if (!ChunkAddRecord(chunk, &record)) break;
        chunker->next++;
    }
    ChunkFinish(chunk);
    return true;
}

uint32_t DemoContentSize(const DemoEntry& entry) {
    if (entry.code == DEMO_CODE_FOLDER || entry.size == 0xFFFFFFFFu) return 0;
    return entry.size;
}

void DemoContent(uint32_t index, uint64_t offset, uint8_t* out, uint32_t length) {
    while (length > 0) {
        uint64_t lineNumber = offset / CONTENT_LINE;
        uint32_t column = (uint32_t)(offset % CONTENT_LINE);
        char line[CONTENT_LINE + 1];
        int n = snprintf(line, sizeof line, "Demo entry %05u, line %09llu.", (unsigned)index,
                         (unsigned long long)lineNumber);
        memset(line + n, ' ', CONTENT_LINE - (size_t)n);
        line[CONTENT_LINE - 2] = '\r';
        line[CONTENT_LINE - 1] = '\n';
        uint32_t take = CONTENT_LINE - column;
        if (take > length) take = length;
        memcpy(out, line + column, take);
        out += take;
        offset += take;
        length -= take;
    }
}
