#include "model/entry_fields.h"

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

void ReadEntryFields(const EntryRange& range, EntryFields* f) {
    uint32_t value;
    f->name[0] = 0;
    ReadEntryField(range, (uint8_t*)f->name, ARCF_NAME, 1);

    f->hasDate = ReadNumberField(range, ARCF_DATE, &value);
    f->date = (uint16_t)value;
    f->hasTime = ReadNumberField(range, ARCF_TIME, &value);
    f->time = (uint16_t)value;
    f->hasSize = ReadNumberField(range, ARCF_SIZE, &value);
    f->size = value;
    f->wholeSize = value;
    if (f->hasSize && value != SIZE_RESERVED) ReadEntrySize(range, &f->wholeSize);
    f->hasCode = ReadNumberField(range, ARCF_CODE, &value);
    f->code = (uint16_t)value;

    f->path[0] = 0;
    ReadEntryField(range, (uint8_t*)f->path, ARCF_PATH, 1);
    BackslashPath(f->path);
    f->text[0] = 0;
    f->textLength = ReadEntryField(range, (uint8_t*)f->text, ARCF_TEXT, 1);
}
