#include "model/entry_fields.h"

#include <string.h>

#include "vovav/protocol.h"

bool ReadNumberField(const EntryRange& range, uint8_t tag, uint32_t* value) {
    uint8_t field[FIELD_TEXT_ROOM];
    int16_t length = ReadEntryField(range, field, tag, 0);
    uint32_t v = 0;
    for (int16_t i = 0; i < length && i < 4; i++) v |= (uint32_t)field[i] << (8 * i);
    *value = v;
    return length > 0;
}

bool ReadEntrySize(const EntryRange& range, uint64_t* size) {
    uint8_t field[FIELD_TEXT_ROOM];
    int16_t length = ReadEntryField(range, field, ARCF_SIZE64, 0);
    if (length > 0) {
        uint64_t v = 0;
        for (int16_t i = 0; i < length && i < 8; i++) v |= (uint64_t)field[i] << (8 * i);
        *size = v;
        return true;
    }
    uint32_t small = 0;
    bool has = ReadNumberField(range, ARCF_SIZE, &small);
    *size = small;
    return has;
}

void BackslashPath(char* path) {
    for (char* p = path; *p; p++)
        if (*p == '/') *p = '\\';
}

namespace {

// The tags the renderers read are all at most this.
enum : uint8_t { LAST_READ_TAG = ARCF_SIZE64 };

// The first field of each tag up to LAST_READ_TAG, found in one walk over the
// record the way ReadEntryField walks it: a first field whose data would run
// past the record's room leaves its tag missing.
struct RecordFields {
    const uint8_t* data[LAST_READ_TAG + 1];
    uint8_t length[LAST_READ_TAG + 1];
    bool seen[LAST_READ_TAG + 1];
};

void FindRecordFields(const EntryRange& range, RecordFields* r) {
    memset(r, 0, sizeof *r);
    const uint8_t* p = range.start;
    if (!p) return;
    while (p < range.end && p + FIELD_HEADER_SIZE <= range.limit) {
        uint8_t tag = p[0], length = p[2];
        if (tag <= LAST_READ_TAG && !r->seen[tag]) {
            r->seen[tag] = true;
            if (p + FIELD_HEADER_SIZE + length <= range.limit) {
                r->data[tag] = p + FIELD_HEADER_SIZE;
                r->length[tag] = length;
            }
        }
        p += FIELD_HEADER_SIZE + length;
    }
}

// The field's bytes and a terminating 0; its length, 0 when missing.
int16_t CopyText(const RecordFields& r, uint8_t tag, char* dest) {
    uint8_t n = r.data[tag] ? r.length[tag] : 0;
    if (n) memcpy(dest, r.data[tag], n);
    dest[n] = 0;
    return n;
}

// A number field's first bytes as a little-endian value; false, with 0, when
// the field is missing or empty.
bool NumberOf(const RecordFields& r, uint8_t tag, uint32_t bytes, uint64_t* value) {
    uint64_t v = 0;
    uint8_t n = r.data[tag] ? r.length[tag] : 0;
    for (uint32_t i = 0; i < n && i < bytes; i++) v |= (uint64_t)r.data[tag][i] << (8 * i);
    *value = v;
    return n > 0;
}

}  // namespace

// One walk over the record finds every field; each is read as its own reader
// (ReadEntryField, ReadNumberField, ReadEntrySize) would read it.
void ReadEntryFields(const EntryRange& range, EntryFields* f) {
    RecordFields r;
    FindRecordFields(range, &r);
    uint64_t value;
    CopyText(r, ARCF_NAME, f->name);

    f->hasDate = NumberOf(r, ARCF_DATE, 4, &value);
    f->date = (uint16_t)value;
    f->hasTime = NumberOf(r, ARCF_TIME, 4, &value);
    f->time = (uint16_t)value;
    f->hasSize = NumberOf(r, ARCF_SIZE, 4, &value);
    f->size = (uint32_t)value;
    f->wholeSize = value;
    if (f->hasSize && f->size != SIZE_RESERVED && NumberOf(r, ARCF_SIZE64, 8, &value)) f->wholeSize = value;
    f->hasCode = NumberOf(r, ARCF_CODE, 4, &value);
    f->code = (uint16_t)value;

    CopyText(r, ARCF_PATH, f->path);
    BackslashPath(f->path);
    f->textLength = CopyText(r, ARCF_TEXT, f->text);
}
