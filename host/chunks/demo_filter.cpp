// The demo section: generated entries produced a few chunks at a time, as an
// archive filter produces a real archive's directory, with an extraction that
// writes each entry's generated data.
#include <windows.h>
#include <string.h>

#include "host/chunks/archive_filters.h"
#include "host/chunks/producers.h"
#include "host/chunks/qtvch.h"
#include "host/formats/demo_entries.h"

namespace {

struct DemoState {
    uint32_t requested;  // entries asked for
    DemoChunker chunker;
    bool complete;
};

void MarkComplete(DemoState* s, uint32_t filter) {
    if (s->complete) return;
    s->complete = true;
    CHKitSetSectionFlags(filter, 0, KIT_SECTION_COMPLETE);
}

uint32_t DemoProduce(void* state, uint32_t filter, uint32_t maxChunks) {
    DemoState* s = (DemoState*)state;
    uint32_t made = 0;
    static ChunkBuilder chunk;  // 4 KB; the host's window thread is the only caller
    while (made < maxChunks && DemoNextChunk(&s->chunker, &chunk)) {
        int16_t last = ChunkLastEntry(&chunk);
        if (CHKitAppendChunk(filter, 0, chunk.bytes, chunk.firstEntry, last, KIT_ROW_LISTABLE) < 0) {
            // The store is out of memory: end the section with what it holds.
            MarkComplete(s, filter);
            return made;
        }
        made++;
    }
    if (s->chunker.next >= s->chunker.total) MarkComplete(s, filter);
    return made;
}

void DemoStatus(void* state, CHKitFilterStatus* status) {
    DemoState* s = (DemoState*)state;
    status->kind = KIT_KIND_DEMO;
    status->entriesListed = s->chunker.next;
    status->entriesLeftOut = s->requested > s->chunker.total ? s->requested - s->chunker.total : 0;
    status->bytesDone = s->chunker.next;
    status->bytesTotal = s->chunker.total;
    status->complete = s->complete ? 1 : 0;
    status->message[0] = 0;
}

void DemoDestroy(void* state) { delete (DemoState*)state; }

// Writes the entry's generated data, reporting progress about every 64 KB;
// stops when the progress callback asks for it.
uint16_t __cdecl DemoExtract(void* context, int16_t entry, void* file, CHKitProgressFn progress,
                             void* progressRecord) {
    DemoState* s = (DemoState*)context;
    if (entry < 0 || (uint32_t)entry >= s->chunker.total) return 1;
    DemoEntry e;
    DemoEntryAt((uint32_t)entry, &e, s->chunker.codePage);
    uint32_t total = DemoContentSize(e);
    static uint8_t block[65536];
    uint32_t done = 0;
    if (progress && progress(progressRecord, 0)) return 1;
    while (done < total) {
        uint32_t n = total - done < sizeof block ? total - done : (uint32_t)sizeof block;
        DemoContent((uint32_t)entry, done, block, n);
        DWORD written = 0;
        if (!WriteFile((HANDLE)file, block, n, &written, nullptr) || written != n) return 1;
        done += n;
        uint32_t percent = (uint32_t)((uint64_t)done * 100 / total);
        if (progress && progress(progressRecord, percent)) return 1;
    }
    if (total == 0 && progress && progress(progressRecord, 100)) return 1;
    return 0;
}

}  // namespace

extern "C" uint32_t __cdecl CHKitOpenDemo(uint32_t entries) {
    uint32_t filter = CHKitCreateDocument();
    if (CHKitAddSection(filter, 0, KIT_SECTION_ARCHIVE) != 0) {
        CHKitDestroyDocument(filter);
        return 0;
    }
    DemoState* s = new DemoState();
    s->requested = entries;
    DemoChunkerReset(&s->chunker, entries, &AnsiCodec());
    s->complete = false;
    if (s->chunker.total == 0) MarkComplete(s, filter);

    ChunkProducer producer = {};
    producer.state = s;
    producer.produce = DemoProduce;
    producer.status = DemoStatus;
    producer.destroy = DemoDestroy;
    producer.fileType = 0;
    KitAttachProducer(filter, producer);
    CHKitSetExtractor(filter, DemoExtract, nullptr, s);
    return filter;
}
