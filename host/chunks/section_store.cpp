// The section store behind the chunk library's exports. Chunks and the chunk table
// are movable global memory; the table keeps its handle while it grows.
#include <windows.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <vector>

#include "host/chunks/producers.h"
#include "host/chunks/qtvch.h"
#include "host/chunks/section_store.h"
#include "host/formats/chunk_builder.h"

namespace {

enum : uint32_t {
    FIRST_TABLE_ROWS = 256,
};

// A chunk already copied into global memory that has no table row yet. The section owns the
// handle, here as well as after publishing.
struct PendingChunk {
    HGLOBAL chunk;
    int16_t first, last;
    uint8_t flags;
};

// The entries of one published chunk, for finding an entry's chunk.
struct RowSpan {
    int16_t first, last;
    uint32_t row;
};

struct Section {
    uint32_t number = 0;
    uint8_t info[SECTION_INFO_SIZE] = {};
    HGLOBAL table = nullptr;
    uint32_t tableRows = 0;  // capacity of the table block in rows
    // Indexed by table row, so the size is also the number of the next row to fill.
    std::vector<HGLOBAL> chunks;
    std::vector<PendingChunk> pending;
    // The chunks that hold entries, in table order. While each one's entries
    // follow all of the previous one's (as every filter numbers them), an
    // entry's chunk is found by a binary search; else every row is searched.
    std::vector<RowSpan> spans;
    // Once cleared it stays false for the life of the section, and lookups keep to the full
    // search.
    bool spansInOrder = true;
};

struct Document {
    std::vector<Section*> sections;
    CHKitExtractFn extract = nullptr;
    CHKitStorageNameFn storageName = nullptr;
    void* context = nullptr;
    ChunkProducer producer = {};
    uint32_t extractionsDone = 0;
};

std::map<uint32_t, Document*> g_documents;
uint32_t g_nextFilter = 0x4B00;

Document* FindDocument(uint32_t filter) {
    auto it = g_documents.find(filter);
    return it == g_documents.end() ? nullptr : it->second;
}

// The section found last: a view asks for the chunks of one section many
// times a second (every lookup of an entry fetches its chunk anew). Forgotten
// whenever a document or a section comes or goes.
struct FoundSection {
    uint32_t filter, number;
    Section* section;
};
// A null section means nothing is remembered. The pointer is not owned, so it must be cleared
// before its section is deleted.
FoundSection g_lastFound;

Section* FindSection(uint32_t filter, uint32_t number) {
    // Only the low 16 bits name a section: 0x10002 finds section 2. The cache and CHKitAddSection
    // use the masked number too.
    number &= 0xFFFF;
    if (g_lastFound.section && g_lastFound.filter == filter && g_lastFound.number == number)
        return g_lastFound.section;
    Document* d = FindDocument(filter);
    if (!d) return nullptr;
    for (Section* s : d->sections)
        if (s->number == number) {
            g_lastFound = {filter, number, s};
            return s;
        }
    return nullptr;
}

void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

// Makes room for one more row. A locked table can't always move, so a failed
// growth leaves the chunk pending until the table is free again.
bool EnsureRow(Section* s) {
    uint32_t needed = (uint32_t)s->chunks.size() + 1;
    if (needed <= s->tableRows) return true;
    // One row is added at a time, so a single doubling is enough, such as 256 rows to 512. When
    // GlobalReAlloc fails the old block stays valid, and neither table nor tableRows has been
    // changed.
    uint32_t rows = s->tableRows * 2;
    HGLOBAL grown = GlobalReAlloc(s->table, (SIZE_T)rows * CHUNK_ROW_SIZE, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) return false;
    s->table = grown;
    s->tableRows = rows;
    return true;
}

// Fills the next row and takes the chunk into the section's list. On false no row has been added
// and the chunk is still the caller's, so the same call can be repeated later.
bool PublishChunk(Section* s, const PendingChunk& p) {
    if (!EnsureRow(s)) return false;
    uint8_t* table = (uint8_t*)GlobalLock(s->table);
    if (!table) return false;
    uint8_t* row = table + s->chunks.size() * CHUNK_ROW_SIZE;
    memset(row, 0, CHUNK_ROW_SIZE);
    row[CHUNK_ROW_FLAGS] = p.flags;
    WriteU16(row + CHUNK_ROW_FIRST, (uint16_t)p.first);
    WriteU16(row + CHUNK_ROW_LAST, (uint16_t)p.last);
    GlobalUnlock(s->table);
    // A chunk with first above last holds no entries: it gets a row but no span, so the binary
    // search never meets it.
    if (p.first <= p.last) {
        // An overlap counts as out of order: after a span ending at 9, a chunk starting at 10
        // keeps the order, but one starting at 9 clears it. The span takes its row number from
        // chunks.size(), so it must be added before the chunk is.
        if (!s->spans.empty() && p.first <= s->spans.back().last) s->spansInOrder = false;
        s->spans.push_back({p.first, p.last, (uint32_t)s->chunks.size()});
    }
    s->chunks.push_back(p.chunk);
    return true;
}

// The record of an entry in the chunk of a row; 0 when the row does not hold it.
uint32_t RecordInRow(const Section* s, const uint8_t* table, size_t row, int16_t entry, uint8_t* out, uint32_t size) {
    const uint8_t* r = table + row * CHUNK_ROW_SIZE;
    // The bounds are stored low byte first and read back as signed 16-bit values, so the bytes FF
    // FF give -1.
    int16_t first = (int16_t)(r[0x0C] | (r[0x0D] << 8)), last = (int16_t)(r[0x0E] | (r[0x0F] << 8));
    if (entry < first || entry > last) return 0;
    const uint8_t* chunk = (const uint8_t*)GlobalLock(s->chunks[row]);
    if (!chunk) return 0;
    const uint8_t* record;
    uint32_t n = 0;
    if (!ChunkRecordBytes(chunk, first, last, entry, &record, &n)) n = 0;
    // At most size bytes are copied, but the full length is returned: a 40-byte record with room
    // for 16 copies 16 and returns 40, which tells the caller that it was cut.
    if (n > 0) memcpy(out, record, n < size ? n : size);
    GlobalUnlock(s->chunks[row]);
    return n;
}

// Publishes in the order of appending and stops at the first failure. No later chunk overtakes a
// waiting one, so the number CHKitAppendChunk returned stays right.
void PublishPending(Section* s) {
    size_t done = 0;
    while (done < s->pending.size() && PublishChunk(s, s->pending[done])) done++;
    s->pending.erase(s->pending.begin(), s->pending.begin() + (ptrdiff_t)done);
}

}  // namespace

// The document takes over the producer's state and destroys that of the producer it replaces. When
// the filter names no document, nothing is taken over.
void KitAttachProducer(uint32_t filter, const ChunkProducer& producer) {
    Document* d = FindDocument(filter);
    if (!d) return;
    if (d->producer.destroy) d->producer.destroy(d->producer.state);
    d->producer = producer;
}

// On false the three outputs are left untouched.
bool KitExtractor(uint32_t filter, CHKitExtractFn* extract, CHKitStorageNameFn* storageName, void** context) {
    Document* d = FindDocument(filter);
    if (!d) return false;
    *extract = d->extract;
    *storageName = d->storageName;
    *context = d->context;
    return true;
}

void KitCountExtraction(uint32_t filter) {
    if (Document* d = FindDocument(filter)) d->extractionsDone++;
}

extern "C" {

// The pointer leads straight into the section object, so it stays valid until the document is
// destroyed, and the matching unlock has nothing to do.
void* __cdecl CHLockSectionInfo(uint32_t filter, uint32_t section) {
    Section* s = FindSection(filter, section);
    return s ? s->info : nullptr;
}

uint32_t __cdecl CHUnlockSectionInfo(uint32_t, uint32_t) { return 0; }

uint32_t __cdecl CHGetSecData(uint32_t, uint32_t) { return 0; }

// Here and in CHGetChunk the section comes before the filter, the reverse of the CHKit functions.
// Asking for the total also retries the pending chunks, so those held back by a locked table can
// appear in the count.
uint32_t __cdecl CHTotalChunks(uint32_t section, uint32_t filter) {
    Section* s = FindSection(filter, section);
    if (!s) return 0;
    PublishPending(s);
    return (uint32_t)s->chunks.size();
}

// Gives the global memory handle, not a locked pointer, and the store keeps ownership. Only
// published chunks are found; a pending one gives null.
void* __cdecl CHGetChunk(uint32_t section, uint32_t chunk, uint32_t filter) {
    Section* s = FindSection(filter, section);
    if (!s || (chunk & 0xFFFF) >= s->chunks.size()) return nullptr;
    return s->chunks[chunk & 0xFFFF];
}

uint32_t __cdecl CHKitCreateDocument(void) {
    uint32_t filter = g_nextFilter++;
    g_documents[filter] = new Document();
    return filter;
}

// The producer is destroyed first, while the document is still registered and its sections still
// exist. Published and pending chunks are freed separately, since a chunk is in just one of the
// two lists.
void __cdecl CHKitDestroyDocument(uint32_t filter) {
    Document* d = FindDocument(filter);
    if (!d) return;
    g_lastFound = {};
    if (d->producer.destroy) d->producer.destroy(d->producer.state);
    for (Section* s : d->sections) {
        for (HGLOBAL c : s->chunks) GlobalFree(c);
        for (const PendingChunk& p : s->pending) GlobalFree(p.chunk);
        GlobalFree(s->table);
        delete s;
    }
    delete d;
    g_documents.erase(filter);
}

// Fails for an unknown document, for a number already in use once masked to 16 bits, or when the
// table cannot be allocated; the section joins the document only after its table exists.
int32_t __cdecl CHKitAddSection(uint32_t filter, uint32_t number, uint32_t type) {
    Document* d = FindDocument(filter);
    if (!d || FindSection(filter, number)) return -1;
    Section* s = new Section();
    s->number = number & 0xFFFF;
    s->table = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)FIRST_TABLE_ROWS * CHUNK_ROW_SIZE);
    if (!s->table) {
        delete s;
        return -1;
    }
    s->tableRows = FIRST_TABLE_ROWS;
    WriteU16(s->info + SECTION_INFO_TYPE, (uint16_t)type);
    g_lastFound = {};
    uint32_t handle = (uint32_t)(uintptr_t)s->table;
    memcpy(s->info + SECTION_INFO_TABLE, &handle, 4);
    d->sections.push_back(s);
    return 0;
}

// Copies KIT_CHUNK_SIZE bytes, so the caller must supply that many and keeps its own buffer. The
// new chunk goes behind those already pending, even if the table has room by now.
int32_t __cdecl CHKitAppendChunk(uint32_t filter, uint32_t section, const uint8_t* bytes, int32_t firstEntry,
                                 int32_t lastEntry, uint32_t rowFlags) {
    Section* s = FindSection(filter, section);
    if (!s) return -1;
    HGLOBAL chunk = GlobalAlloc(GMEM_MOVEABLE, KIT_CHUNK_SIZE);
    if (!chunk) return -1;
    void* p = GlobalLock(chunk);
    memcpy(p, bytes, KIT_CHUNK_SIZE);
    GlobalUnlock(chunk);
    PendingChunk pc = {chunk, (int16_t)firstEntry, (int16_t)lastEntry, (uint8_t)rowFlags};
    s->pending.push_back(pc);
    PublishPending(s);
    // Pending chunks are numbered after the published ones: with 5 published and 2 pending, the
    // newest is chunk 6. A result of 0 or more therefore does not mean that the chunk has a row
    // yet.
    return (int32_t)(s->chunks.size() + s->pending.size()) - 1;
}

void __cdecl CHKitSetRowFlags(uint32_t filter, uint32_t section, uint32_t chunk, uint32_t flags) {
    Section* s = FindSection(filter, section);
    if (!s) return;
    if (chunk < s->chunks.size()) {
        uint8_t* table = (uint8_t*)GlobalLock(s->table);
        if (!table) return;
        table[chunk * CHUNK_ROW_SIZE + 0x08] = (uint8_t)flags;
        GlobalUnlock(s->table);
    } else if (chunk - s->chunks.size() < s->pending.size()) {
        // The number continues past the published rows: with 5 published, chunk 6 is pending[1].
        // PublishChunk later copies these flags into the row.
        s->pending[chunk - s->chunks.size()].flags = (uint8_t)flags;
    }
}

void __cdecl CHKitSetSectionFlags(uint32_t filter, uint32_t section, uint32_t flags) {
    Section* s = FindSection(filter, section);
    if (s) WriteU16(s->info + SECTION_INFO_FLAGS, (uint16_t)flags);
}

void __cdecl CHKitPatchSectionInfo(uint32_t filter, uint32_t section, uint32_t offset, const void* bytes,
                                   uint32_t length) {
    Section* s = FindSection(filter, section);
    // The offset is tested first so that the subtraction cannot wrap. Adding instead could: offset
    // 4 and length 0xFFFFFFFE sum to 2. A patch that does not fit is dropped whole.
    if (s && offset <= SECTION_INFO_SIZE && length <= SECTION_INFO_SIZE - offset) memcpy(s->info + offset, bytes, length);
}

uint32_t __cdecl CHKitEntryRecord(uint32_t filter, uint32_t section, int32_t entry, uint8_t* out, uint32_t size) {
    Section* s = FindSection(filter, section);
    // The range is checked before the entry is narrowed to 16 bits; otherwise 65537 would be
    // looked up as entry 1.
    if (!s || !s->table || entry < INT16_MIN || entry > INT16_MAX) return 0;
    const uint8_t* table = (const uint8_t*)GlobalLock(s->table);
    if (!table) return 0;
    uint32_t length = 0;
    // The search finds the first span starting after the entry and steps back one. With spans 0-9
    // and 10-14, entry 12 reaches the end and steps back to 10-14; entry 15 lands there too but
    // fails the test against last.
    if (s->spansInOrder) {
        // The one chunk whose entries can include it.
        auto after = std::upper_bound(s->spans.begin(), s->spans.end(), (int16_t)entry,
                                      [](int16_t e, const RowSpan& span) { return e < span.first; });
        if (after != s->spans.begin() && entry <= (after - 1)->last)
            length = RecordInRow(s, table, (after - 1)->row, (int16_t)entry, out, size);
    } else {
        // With overlapping or unordered chunks, the lowest row that yields a record wins.
        for (size_t row = 0; row < s->chunks.size() && length == 0; row++)
            length = RecordInRow(s, table, row, (int16_t)entry, out, size);
    }
    GlobalUnlock(s->table);
    return length;
}

// Only counts; unlike CHTotalChunks it does not try to publish them.
uint32_t __cdecl CHKitPendingChunks(uint32_t filter, uint32_t section) {
    Section* s = FindSection(filter, section);
    return s ? (uint32_t)s->pending.size() : 0;
}

void __cdecl CHKitSetExtractor(uint32_t filter, CHKitExtractFn extract, CHKitStorageNameFn storageName,
                               void* context) {
    Document* d = FindDocument(filter);
    if (!d) return;
    d->extract = extract;
    d->storageName = storageName;
    d->context = context;
}

// A result of 0 can also mean that there is no such document or no producer.
uint32_t __cdecl CHKitProduce(uint32_t filter, uint32_t maxChunks) {
    Document* d = FindDocument(filter);
    if (!d || !d->producer.produce) return 0;
    return d->producer.produce(d->producer.state, filter, maxChunks);
}

void __cdecl CHKitGetStatus(uint32_t filter, CHKitFilterStatus* status) {
    // Cleared before the producer is asked, so fields it does not set read as zero.
    memset(status, 0, sizeof *status);
    Document* d = FindDocument(filter);
    // Nothing more comes of a document without a producer, or of none at all.
    if (!d || !d->producer.status) {
        status->complete = 1;
        return;
    }
    d->producer.status(d->producer.state, status);
}

uint32_t __cdecl CHKitExtractionsDone(uint32_t filter) {
    Document* d = FindDocument(filter);
    return d ? d->extractionsDone : 0;
}

uint16_t __cdecl CHKitFileType(uint32_t filter) {
    Document* d = FindDocument(filter);
    return d ? d->producer.fileType : 0;
}

}  // extern "C"
