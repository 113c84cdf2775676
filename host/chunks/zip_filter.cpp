// The ZIP filter: the central directory listed into the document's section and
// entries extracted from it.
#include <windows.h>

#include <stdint.h>

#include <utility>

#include "host/chunks/archive_filters.h"
#include "host/chunks/read_ahead.h"
#include "host/formats/extract_recording.h"
#include "host/formats/zip_extract.h"
#include "host/formats/zip_listing.h"

namespace {

// Entries between these sizes are decompressed ahead: smaller ones take less
// to decompress than to hand over (from a KiB on, setting up and running the
// decompression costs the saving thread more than copying its result), larger
// ones would be held in memory whole.
// The thread runs ahead by at most AHEAD_BUDGET bytes of data and AHEAD_JOBS
// entries, and looks at most AHEAD_REACH entries beyond the one asked for.
enum : uint64_t {
    AHEAD_MIN_SIZE = 1024,
    AHEAD_MAX_SIZE = 4 * 1024 * 1024,
    AHEAD_BUDGET = 16 * 1024 * 1024,
};
enum : int32_t { AHEAD_JOBS = 64, AHEAD_REACH = 512 };

// While entries are written into their files (which costs the system far more
// than decompressing them), a thread of the filter decompresses the entries
// after them in the archive into memory, so that saving entries in the
// archive's order decompresses some while the system creates and writes
// others. What the thread's extraction wrote and reported is handed to the
// real file and progress callback once that entry is asked for, in the same
// order, so the file, the progress and the result are those of extracting it
// then; an entry that was not decompressed ahead is extracted at once as
// before.
struct ZipJob : AheadJob {
    ZipHeader header;
};

// The listing, and a window of its own for the local headers that extraction
// reads: the listing's window stays on the central directory, so that saving
// entries one after another does not read the directory and the local headers
// in turn into one window.
struct ZipFilterState {
    ZipListing listing;
    SourceWindow localHeaders;
    AheadQueue ahead;
    SourceWindow aheadWindow;  // the thread's own, over the same file
};

AheadJob* MakeJob() { return new ZipJob; }

bool BeginJob(void*, AheadQueue*, AheadJob* job) {
    RecordingClear(&job->recording);
    return true;
}

void RunJob(void* owner, AheadQueue*, AheadJob* j) {
    ZipJob* job = (ZipJob*)j;
    job->recording.result = ZipExtract(&((ZipFilterState*)owner)->aheadWindow, job->header,
                                       RecordingSink(&job->recording), RecordingProgress(&job->recording));
}

void EndJob(void*, AheadQueue*, AheadJob*) {}

// The caller holds the lock in these.

// The job decompressed ahead for entry, waited for when the thread still works
// on it; null when entry was not queued. Jobs queued for entries before it are
// dropped, and all of them when entry is not among them.
ZipJob* TakeJob(AheadQueue* a, int32_t entry) {
    while (!a->jobs.empty() && a->jobs.front()->entry < entry) AheadGiveBack(a, AheadPop(a, false));
    if (!a->jobs.empty() && a->jobs.front()->entry == entry) {
        while (!a->jobs.front()->done) SleepConditionVariableCS(&a->changed, &a->lock, INFINITE);
        return (ZipJob*)AheadPop(a, true);
    }
    if (a->looked < entry || a->looked > entry + AHEAD_REACH) {
        AheadDrop(a);
        a->looked = entry;
    }
    return nullptr;
}

// Queues the entries after the one asked for that are files worth
// decompressing ahead, as far as the budget goes. The queue is topped up in
// batches, once it holds no more than half of what it may, and the thread is
// woken once for the batch: waking it for each entry taken (it sleeps when it
// has caught up) costs the saving thread more than a small file's data.
void QueueAhead(ZipFilterState* z, int32_t entry) {
    AheadQueue* a = &z->ahead;
    if (a->looked < entry) a->looked = entry;
    if ((int32_t)a->jobs.size() > AHEAD_JOBS / 2 || a->queuedBytes > AHEAD_BUDGET / 2) return;
    bool queued = false;
    while (AheadRoom(a, entry) && a->looked < INT16_MAX) {
        ZipHeader next;
        if (!ZipListedHeader(&z->listing, a->looked + 1, &next)) break;
        a->looked++;
        if (ZipEntryRefused(&z->listing, a->looked)) continue;
        if (next.size < AHEAD_MIN_SIZE || next.size > AHEAD_MAX_SIZE || next.compressedSize > AHEAD_MAX_SIZE) continue;
        ZipJob* job = (ZipJob*)AheadNewJob(a);
        job->entry = a->looked;
        job->header = std::move(next);
        job->charged = job->header.size;
        if (!AheadPush(a, job)) break;
        queued = true;
    }
    if (queued) AheadWake(a);
}

ZipListing* ListingOf(void* state) { return &((ZipFilterState*)state)->listing; }

uint32_t Step(void* state, uint32_t maxChunks, const ListingEnvironment& env) {
    return ZipListingStep(ListingOf(state), maxChunks, env);
}

const ListingStatus* Status(void* state) { return &ListingOf(state)->status; }

uint16_t Extract(void* state, int32_t entry, const ExtractSink& sink, const ExtractProgress& progress) {
    ZipFilterState* z = (ZipFilterState*)state;
    ZipHeader h;
    if (!ZipListedHeader(&z->listing, entry, &h) || ZipEntryRefused(&z->listing, entry)) return EXTRACT_FAILED;
    AheadQueue* a = &z->ahead;
    EnterCriticalSection(&a->lock);
    ZipJob* job = TakeJob(a, entry);
    QueueAhead(z, entry);
    LeaveCriticalSection(&a->lock);
    if (!job) return ZipExtract(&z->localHeaders, h, sink, progress);
    uint16_t result = ReplayRecording(job->recording, sink, progress);
    EnterCriticalSection(&a->lock);
    AheadGiveBack(a, job);
    LeaveCriticalSection(&a->lock);
    return result;
}

void Close(void* state) {
    ZipFilterState* z = (ZipFilterState*)state;
    AheadEnd(&z->ahead);
    ZipListingClose(&z->listing);
    delete z;
}

void IndexFolders(void* state, FolderIndex* folders) {
    ZipListing* z = ListingOf(state);
    ListingAttachFolders(&z->writer, &z->status, folders);
}

bool FolderTime(void* state, int32_t folder, EntryTime* time) {
    return ListingFolderTime(&ListingOf(state)->writer, folder, time);
}

}  // namespace

uint32_t ZipFilterOpen(const ArchiveFile& file) {
    ArchiveDocument* d = CreateArchiveDocument(file);
    ZipFilterState* z = new ZipFilterState;
    if (!ZipListingOpen(&z->listing, d->source, LISTING_CAPACITY, EmitChunkToDocument, DocumentContext(d->filter))) {
        delete z;
        AbandonArchiveDocument(d);
        return 0;
    }
    WindowInit(&z->localHeaders, d->source);
    WindowInit(&z->aheadWindow, d->source);
    AheadInit(&z->ahead, AheadLimits{AHEAD_JOBS, AHEAD_BUDGET, AHEAD_REACH}, AheadWork{z, MakeJob, BeginJob, RunJob, EndJob});
    ArchiveFormat format = {z, KIT_KIND_ZIP, Step, Status, Extract, Close, IndexFolders, FolderTime};
    return AttachArchiveFormat(d, format);
}
