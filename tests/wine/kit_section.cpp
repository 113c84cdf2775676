/*
 * Decodes a section's info block, chunk table and chunks, reached through the CH calls, into plain
 * values, and runs one extraction through CHDoFilterSpecial. SectionEntries does most of the
 * decoding: table rows give the entry range of a chunk, and offsets at the chunk's end lead to the
 * records. EntryField and EntryFieldU16 look things up in that map, which is built anew on every
 * call.
 */
#include "tests/wine/kit_section.h"

#include <stddef.h>
#include <string.h>

#include "vovav/host_record.h"
#include "vovav/protocol.h"

namespace {

enum : uint32_t {
    CHUNK_BYTES = 4096,
};

// Yields 0xFFFF when the info block cannot be locked.
uint16_t InfoWord(uint32_t filter, uint32_t offset) {
    const uint8_t* info = (const uint8_t*)CHLockSectionInfo(filter, 0);
    uint16_t value = info ? LittleU16(info + offset) : 0xFFFF;
    CHUnlockSectionInfo(filter, 0);
    return value;
}

HGLOBAL ChunkTableOf(uint32_t filter) {
    const uint8_t* info = (const uint8_t*)CHLockSectionInfo(filter, 0);
    HGLOBAL table = nullptr;
    if (info) memcpy(&table, info + SECTION_INFO_TABLE, sizeof table);
    CHUnlockSectionInfo(filter, 0);
    return table;
}

}  // namespace

// Low byte first: the bytes 34 12 give 0x1234.
uint16_t LittleU16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

uint16_t SectionTypeOf(uint32_t filter) { return InfoWord(filter, SECTION_INFO_TYPE); }
uint16_t SectionFlagsOf(uint32_t filter) { return InfoWord(filter, SECTION_INFO_FLAGS); }

int LastListedEntry(uint32_t filter) {
    uint32_t rows = CHTotalChunks(0, filter);
    if (rows == 0) return -1;
    HGLOBAL table = ChunkTableOf(filter);
    const uint8_t* t = (const uint8_t*)GlobalLock(table);
    // The signed cast turns a stored 0xFFFF into -1, the same answer as for a section without
    // chunks.
    int last = (int16_t)LittleU16(t + (rows - 1) * CHUNK_ROW_SIZE + CHUNK_ROW_LAST);
    GlobalUnlock(table);
    return last;
}

std::map<int16_t, EntryFieldMap> SectionEntries(uint32_t filter) {
    std::map<int16_t, EntryFieldMap> out;
    HGLOBAL tableHandle = ChunkTableOf(filter);
    uint32_t rows = CHTotalChunks(0, filter) & 0xFFFF;
    const uint8_t* table = (const uint8_t*)GlobalLock(tableHandle);
    for (uint32_t r = 0; r < rows; r++) {
        int16_t first = (int16_t)LittleU16(table + r * CHUNK_ROW_SIZE + CHUNK_ROW_FIRST);
        int16_t last = (int16_t)LittleU16(table + r * CHUNK_ROW_SIZE + CHUNK_ROW_LAST);
        HGLOBAL chunkHandle = (HGLOBAL)CHGetChunk(0, r, filter);
        const uint8_t* chunk = (const uint8_t*)GlobalLock(chunkHandle);
        for (int entry = first; entry <= last; entry++) {
            // Record offsets stand at the chunk's end, the first entry's last;
            // the last record ends at the 0xFFFF behind it.
            int k = entry - first;
            // With first = 5, entry 7 has k = 2: its offset stands at 4096 - 2 - 4 = 4090, and the
            // next entry's, where this record ends, at 4088.
            uint32_t p = LittleU16(chunk + CHUNK_BYTES - 2 - 2 * k), end;
            if (entry != last) {
                end = LittleU16(chunk + CHUNK_BYTES - 4 - 2 * k);
            } else {
                end = p;
                while (end + 1 < CHUNK_BYTES && !(chunk[end] == 0xFF && chunk[end + 1] == 0xFF)) end++;
            }
            // Indexing creates the element, so an entry whose record has no fields is still
            // listed, with an empty map.
            EntryFieldMap& fields = out[(int16_t)entry];
            // A field has a four-byte head with the tag at 0 and the data length at 2, so a length
            // of 5 moves p on by 9.
            for (; p < end; p += 4 + chunk[p + 2])
                fields.emplace(chunk[p], std::string((const char*)chunk + p + 4, chunk[p + 2]));
        }
        GlobalUnlock(chunkHandle);
    }
    GlobalUnlock(tableHandle);
    return out;
}

// A missing entry, a missing field and an empty field all give an empty string.
std::string EntryField(uint32_t filter, int16_t entry, uint8_t tag) {
    std::map<int16_t, EntryFieldMap> entries = SectionEntries(filter);
    auto e = entries.find(entry);
    if (e == entries.end()) return "";
    auto f = e->second.find(tag);
    return f == e->second.end() ? "" : f->second;
}

// Fields shorter than two bytes give 0xFFFF; longer ones are read by their first two.
uint16_t EntryFieldU16(uint32_t filter, int16_t entry, uint8_t tag) {
    std::string s = EntryField(filter, entry, tag);
    return s.size() >= 2 ? LittleU16((const uint8_t*)s.data()) : 0xFFFF;
}

uint16_t ExtractThroughKit(uint32_t filter, int16_t entry, const std::string& path, ExtractProgressFn progress,
                           std::string* reason, DWORD access) {
    HANDLE file = CreateFileA(path.c_str(), access, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HGLOBAL request = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ExtractRequest));
    ExtractRequest* r = (ExtractRequest*)GlobalLock(request);
    r->fileHandle = (uint32_t)(uintptr_t)file;
    r->entry = (uint16_t)entry;
    GlobalUnlock(request);
    // Still 0xBEEF afterwards if the call stores no result.
    uint16_t code = 0xBEEF;
    CHDoFilterSpecial((uint32_t)(uintptr_t)request, (uint32_t)(uintptr_t)progress, 0x1234, (uint32_t)(uintptr_t)&code,
                      0, filter);
    if (reason) {
        // The block is movable and was unlocked for the call, so its address is fetched again.
        r = (ExtractRequest*)GlobalLock(request);
        const char* text = (const char*)(uintptr_t)r->failureText;
        *reason = text ? text : "";
        GlobalUnlock(request);
    }
    GlobalFree(request);
    CloseHandle(file);
    return code;
}
