#include "host/formats/archive_record.h"

#include <string.h>

#include "host/formats/cp437.h"
#include "vovav/protocol.h"

enum : size_t { FIELD_MAX = 255 };

void ResetEntry(ArchiveEntry* e) {
    e->path.clear();
    e->pathKind = TEXT_UTF8;
    e->text.clear();
    e->textKind = TEXT_UTF8;
    e->size = 0;
    e->dosDate = 0x21;  // 1980-01-01
    e->dosTime = 0;
    e->time = EntryTimeNone();
    e->code = ENTRY_CODE_STORED;
    e->kind = ENTRY_FILE;
    e->encrypted = false;
    e->unsupported = false;
    e->sharesData = false;
}

static bool IsSeparator(char c) { return c == '/' || c == '\\'; }

namespace {

// Where a path's last component and its directory lie in it.
struct PathParts {
    size_t nameStart, nameEnd, directoryEnd;
};

PathParts PartsOf(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) end--;
    size_t start = end;
    while (start > 0 && !IsSeparator(path[start - 1])) start--;
    size_t dirEnd = start;
    while (dirEnd > 0 && IsSeparator(path[dirEnd - 1])) dirEnd--;
    return {start, end, dirEnd};
}

}  // namespace

void SplitEntryPath(const std::string& path, std::string* directory, std::string* name) {
    PathParts parts = PartsOf(path);
    *name = path.substr(parts.nameStart, parts.nameEnd - parts.nameStart);
    *directory = path.substr(0, parts.directoryEnd);
}

std::string EntryFlags(const ArchiveEntry& e) {
    if (e.encrypted) return e.unsupported ? "TTFT" : "TFFT";
    if (e.unsupported) return "TT";
    if (e.kind != ENTRY_FILE) return "TFT";
    if (e.sharesData) return "T";
    return std::string();
}

uint32_t ClampEntrySize(uint64_t size) { return size >= 0xFFFFFFFFull ? 0xFFFFFFFEu : (uint32_t)size; }

enum : size_t { NOT_ASCII = (size_t)-1 };

// How many bytes of an ASCII text show within limit bytes (0: no limit),
// noting in changes when it is cut; NOT_ASCII for a text that needs its code
// page's conversion.
static size_t AsciiShown(const char* text, size_t length, size_t limit, uint32_t* changes) {
    size_t shown = limit != 0 && length > limit ? limit : length;
    for (size_t i = 0; i < shown; i++)
        if ((uint8_t)text[i] >= 0x80) return NOT_ASCII;
    if (shown < length && changes) *changes |= TEXT_CUT;
    return shown;
}

// Text in the system's code page, cut on a character boundary to limit bytes
// (0: not cut). Only as much of the text is read as can show, so a long path
// costs no more than its field.
static std::string EncodeTextUpTo(const char* text, size_t length, TextKind kind, const TextCodec& codec, size_t limit,
                                  uint32_t* changes) {
    if (length == 0) return std::string();
    // ASCII is the same in every code page and every byte is a character:
    // most names are, and they need no conversion.
    size_t shown = AsciiShown(text, length, limit, changes);
    if (shown != NOT_ASCII) return std::string(text, shown);
    std::string widened;
    if (kind != TEXT_UTF8) {
        // Each byte is one character of at least one byte in the code page:
        // one byte beyond the limit is enough to tell that the text was cut.
        size_t take = limit != 0 && length > limit ? limit + 1 : length;
        widened = kind == TEXT_CP437 ? Cp437ToUtf8(text, take) : Latin1ToUtf8(text, take);
        text = widened.data();
        length = widened.size();
    }
    // The whole text: room for what most texts take first, and for every
    // character replaced when that was not enough.
    bool whole = limit == 0;
    std::string out(whole ? length + length / 4 + 8 : limit, '\0');
    uint32_t made = 0;
    size_t n = ConvertUtf8(codec, text, length, &out[0], out.size(), &made);
    if (whole && (made & TEXT_CUT)) {
        out.assign(length * 3 + 4, '\0');
        made = 0;
        n = ConvertUtf8(codec, text, length, &out[0], out.size(), &made);
    }
    if (changes) *changes |= made;
    out.resize(n);
    return out;
}

// Text in the system's code page, cut on a character boundary to what a field
// holds.
static std::string EncodeText(const char* text, size_t length, TextKind kind, const TextCodec& codec,
                              uint32_t* changes) {
    return EncodeTextUpTo(text, length, kind, codec, FIELD_MAX, changes);
}

std::string EntryFolderText(const ArchiveEntry& e, const TextCodec& codec) {
    size_t length = e.kind == ENTRY_DIRECTORY ? e.path.size() : PartsOf(e.path).directoryEnd;
    uint32_t changes = 0;
    return EncodeTextUpTo(e.path.data(), length, e.pathKind, codec, 0, &changes);
}

namespace {

struct PendingField {
    uint8_t tag;
    uint8_t length;
    uint8_t data[FIELD_MAX];
};

bool HoldsFFPair(const PendingField& f) {
    for (uint32_t i = 0; i + 1 < f.length; i++)
        if (f.data[i] == 0xFF && f.data[i + 1] == 0xFF) return true;
    return false;
}

void SetField(PendingField* f, uint8_t tag, const void* data, size_t length) {
    if (length > FIELD_MAX) length = FIELD_MAX;
    f->tag = tag;
    f->length = (uint8_t)length;
    if (length) memcpy(f->data, data, length);
}

// The field holds the text in the system's code page, as EncodeText makes
// it: an ASCII text straight from the entry, without a string of its own in
// between. False, the field left as it was, when that text is empty.
bool SetTextField(PendingField* f, uint8_t tag, const char* text, size_t length, TextKind kind, const TextCodec& codec,
                  uint32_t* changes) {
    if (length == 0) return false;
    size_t shown = AsciiShown(text, length, FIELD_MAX, changes);
    if (shown != NOT_ASCII) {
        SetField(f, tag, text, shown);
        return true;
    }
    std::string encoded = EncodeText(text, length, kind, codec, changes);
    if (encoded.empty()) return false;
    SetField(f, tag, encoded.data(), encoded.size());
    return true;
}

void SetU16(PendingField* f, uint8_t tag, uint16_t v) {
    uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
    SetField(f, tag, b, 2);
}

}  // namespace

uint32_t ComposeEntryRecord(const ArchiveEntry& e, const TextCodec& codec, RecordBuilder* r) {
    PathParts parts = PartsOf(e.path);
    uint32_t changes = 0;
    std::string flags = EntryFlags(e);

    PendingField fields[9];
    int count = 0;
    // The name's field is there even when it is empty.
    if (!SetTextField(&fields[count], ARCF_NAME, e.path.data() + parts.nameStart, parts.nameEnd - parts.nameStart,
                      e.pathKind, codec, &changes))
        SetField(&fields[count], ARCF_NAME, nullptr, 0);
    count++;
    if (SetTextField(&fields[count], ARCF_PATH, e.path.data(), parts.directoryEnd, e.pathKind, codec, &changes)) count++;
    SetU16(&fields[count++], ARCF_CODE, e.code);
    // An entry the archive gives no time (a compressed file whose header holds
    // none) has no date or time, rather than a made-up one.
    if (e.time.kind != ENTRY_TIME_NONE) {
        SetU16(&fields[count++], ARCF_DATE, e.dosDate);
        SetU16(&fields[count++], ARCF_TIME, e.dosTime);
    }
    // The whole size of an entry beyond what ARCF_SIZE holds, for the engines
    // that read it; the others show the clamped value. It goes before
    // ARCF_SIZE, whose clamped value holds a 0xFF 0xFF pair: in the archive's
    // last record, read up to the first pair, it is still found.
    if (e.size > 0xFFFFFFFEull) {
        uint8_t wide[8];
        for (int i = 0; i < 8; i++) wide[i] = (uint8_t)(e.size >> (8 * i));
        SetField(&fields[count++], ARCF_SIZE64, wide, 8);
    }
    uint32_t size = ClampEntrySize(e.size);
    uint8_t sizeBytes[4] = {(uint8_t)size, (uint8_t)(size >> 8), (uint8_t)(size >> 16), (uint8_t)(size >> 24)};
    SetField(&fields[count++], ARCF_SIZE, sizeBytes, 4);
    if (!flags.empty()) SetField(&fields[count++], ARCF_FLAGS, flags.data(), flags.size());
    if (SetTextField(&fields[count], ARCF_TEXT, e.text.data(), e.text.size(), e.textKind, codec, nullptr)) count++;

    RecordReset(r);
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < count; i++)
            if (HoldsFFPair(fields[i]) == (pass == 1)) RecordAddField(r, fields[i].tag, fields[i].data, fields[i].length);
    return changes;
}

bool RecordSafeAsLast(const uint8_t* record, uint32_t length) {
    uint32_t pair = length;
    for (uint32_t i = 0; i + 1 < length; i++) {
        if (record[i] == 0xFF && record[i + 1] == 0xFF) {
            pair = i;
            break;
        }
    }
    for (uint32_t p = 0; p + 4 <= length; p += 4 + record[p + 2])
        if (p > pair) return false;
    return true;
}
