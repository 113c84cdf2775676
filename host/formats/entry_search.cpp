/*
 * Finds a key in an entry's path by plain byte search. SearchKey folds the wanted text once and
 * RecordHasKey folds each path the same way, so its key must come from SearchKey.
 */
#include "host/formats/entry_search.h"

#include <string.h>

#include <algorithm>

#include "host/formats/chunk_records.h"
#include "vovav/protocol.h"

namespace {

char Folded(char c) {
    if (c == '\\') return '/';
    if (c >= 'A' && c <= 'Z') return (char)(c - 'A' + 'a');
    return c;
}

}  // namespace

std::string SearchKey(const std::string& text) {
    std::string key;
    key.reserve(text.size());
    for (char c : text) key += Folded(c);
    return key;
}

bool RecordHasKey(const uint8_t* record, uint32_t length, const std::string& key) {
    // std::search finds an empty key at the start of every path, so without this test it would
    // match all entries.
    if (key.empty()) return false;
    const uint8_t *name = nullptr, *dir = nullptr;
    uint32_t nameSize = 0, dirSize = 0;
    RecordField(record, length, ARCF_NAME, &name, &nameSize);
    RecordField(record, length, ARCF_PATH, &dir, &dirSize);
    // The whole path in the comparison's form, on the stack: fields hold at most
    // 255 bytes each.
    char path[2 * 256 + 2];
    uint32_t n = 0;
    for (uint32_t i = 0; i < dirSize; i++) path[n++] = Folded((char)dir[i]);
    // Directories "src" and "src/" both give "src/main.c"; an empty one adds no slash.
    if (n > 0 && path[n - 1] != '/') path[n++] = '/';
    for (uint32_t i = 0; i < nameSize; i++) path[n++] = Folded((char)name[i]);
    if (key.size() > n) return false;
    const char* end = path + n;
    const char* hit = std::search((const char*)path, end, key.data(), key.data() + key.size());
    return hit != end;
}
