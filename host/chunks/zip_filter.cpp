// The ZIP filter: the central directory listed into the document's section and
// entries extracted from it.
#include <windows.h>

#include <stdint.h>

#include <deque>
#include <utility>
#include <vector>

#include "host/chunks/archive_filters.h"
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
struct AheadJob {
    int32_t entry;
    ZipHeader header;
    ExtractRecording recording;
    bool done;
};

struct Ahead {
    CRITICAL_SECTION lock;
    CONDITION_VARIABLE changed;
    HANDLE thread;
    bool quit;
    std::deque<AheadJob*> jobs;  // in entry order
    AheadJob* running;           // the job the thread works on, outside the lock
    std::vector<AheadJob*> spare;
    int32_t looked;              // the last entry looked at for the queue
    uint64_t queuedBytes;
    SourceWindow window;         // the thread's own, over the same file
};

// The listing, and a window of its own for the local headers that extraction
// reads: the listing's window stays on the central directory, so that saving
// entries one after another does not read the directory and the local headers
// in turn into one window.
struct ZipFilterState {
    ZipListing listing;
    SourceWindow localHeaders;
    Ahead ahead;
};

DWORD WINAPI AheadThread(void* param) {
    Ahead* a = (Ahead*)param;
    EnterCriticalSection(&a->lock);
    while (!a->quit) {
        AheadJob* job = nullptr;
        for (AheadJob* j : a->jobs)
            if (!j->done) {
                job = j;
                break;
            }
        if (!job) {
            SleepConditionVariableCS(&a->changed, &a->lock, INFINITE);
            continue;
        }
        a->running = job;
        LeaveCriticalSection(&a->lock);
        RecordingClear(&job->recording);
        job->recording.result =
            ZipExtract(&a->window, job->header, RecordingSink(&job->recording), RecordingProgress(&job->recording));
        EnterCriticalSection(&a->lock);
        job->done = true;
        a->running = nullptr;
        WakeAllConditionVariable(&a->changed);
    }
    LeaveCriticalSection(&a->lock);
    return 0;
}

void AheadInit(Ahead* a, const ByteSource& source) {
    InitializeCriticalSection(&a->lock);
    InitializeConditionVariable(&a->changed);
    a->thread = nullptr;
    a->quit = false;
    a->running = nullptr;
    a->looked = -1;
    a->queuedBytes = 0;
    WindowInit(&a->window, source);
}

void AheadEnd(Ahead* a) {
    if (a->thread) {
        EnterCriticalSection(&a->lock);
        a->quit = true;
        WakeAllConditionVariable(&a->changed);
        LeaveCriticalSection(&a->lock);
        WaitForSingleObject(a->thread, INFINITE);
        CloseHandle(a->thread);
    }
    for (AheadJob* j : a->jobs) delete j;
    for (AheadJob* j : a->spare) delete j;
    DeleteCriticalSection(&a->lock);
}

// The caller holds the lock in these.

void WaitWhileRunning(Ahead* a, const AheadJob* job) {
    while (a->running == job) SleepConditionVariableCS(&a->changed, &a->lock, INFINITE);
}

// Takes the front job off the queue; it is the caller's until given back.
AheadJob* PopJob(Ahead* a) {
    AheadJob* job = a->jobs.front();
    WaitWhileRunning(a, job);
    a->jobs.pop_front();
    a->queuedBytes -= job->header.size;
    return job;
}

void GiveBack(Ahead* a, AheadJob* job) { a->spare.push_back(job); }

// The job decompressed ahead for entry, waited for when the thread still works
// on it; null when entry was not queued. Jobs queued for entries before it are
// dropped, and all of them when entry is not among them.
AheadJob* TakeJob(Ahead* a, int32_t entry) {
    while (!a->jobs.empty() && a->jobs.front()->entry < entry) GiveBack(a, PopJob(a));
    if (!a->jobs.empty() && a->jobs.front()->entry == entry) {
        while (!a->jobs.front()->done) SleepConditionVariableCS(&a->changed, &a->lock, INFINITE);
        return PopJob(a);
    }
    if (a->looked < entry || a->looked > entry + AHEAD_REACH) {
        while (!a->jobs.empty()) GiveBack(a, PopJob(a));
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
    Ahead* a = &z->ahead;
    if (a->looked < entry) a->looked = entry;
    if ((int32_t)a->jobs.size() > AHEAD_JOBS / 2 || a->queuedBytes > AHEAD_BUDGET / 2) return;
    bool queued = false;
    while ((int32_t)a->jobs.size() < AHEAD_JOBS && a->queuedBytes < AHEAD_BUDGET && a->looked < entry + AHEAD_REACH &&
           a->looked < INT16_MAX) {
        ZipHeader next;
        if (!ZipListedHeader(&z->listing, a->looked + 1, &next)) break;
        a->looked++;
        if (ZipEntryRefused(&z->listing, a->looked)) continue;
        if (next.size < AHEAD_MIN_SIZE || next.size > AHEAD_MAX_SIZE || next.compressedSize > AHEAD_MAX_SIZE) continue;
        if (!a->thread) {
            a->thread = CreateThread(nullptr, 0, AheadThread, a, 0, nullptr);
            if (!a->thread) return;
        }
        AheadJob* job;
        if (a->spare.empty()) {
            job = new AheadJob;
        } else {
            job = a->spare.back();
            a->spare.pop_back();
        }
        job->entry = a->looked;
        job->header = std::move(next);
        job->done = false;
        a->jobs.push_back(job);
        a->queuedBytes += job->header.size;
        queued = true;
    }
    if (queued) WakeAllConditionVariable(&a->changed);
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
    Ahead* a = &z->ahead;
    EnterCriticalSection(&a->lock);
    AheadJob* job = TakeJob(a, entry);
    QueueAhead(z, entry);
    LeaveCriticalSection(&a->lock);
    if (!job) return ZipExtract(&z->localHeaders, h, sink, progress);
    uint16_t result = ReplayRecording(job->recording, sink, progress);
    EnterCriticalSection(&a->lock);
    GiveBack(a, job);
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
    AheadInit(&z->ahead, d->source);
    ArchiveFormat format = {z, KIT_KIND_ZIP, Step, Status, Extract, Close, IndexFolders, FolderTime};
    return AttachArchiveFormat(d, format);
}
