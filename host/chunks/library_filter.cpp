// The filter for everything libarchive reads: tar in any compression, 7z, CAB,
// ISO 9660, cpio, ar, RAR and the rest, and files that are only compressed.
// The headers are listed into the document's section and entries extracted,
// reading on from the last extraction where it can.
#include <windows.h>

#include <archive.h>

#include <utility>
#include <vector>

#include "host/chunks/archive_filters.h"
#include "host/chunks/read_ahead.h"
#include "host/formats/extract_recording.h"
#include "host/formats/library_listing.h"

namespace {

// While entries are written into their files, a thread of the filter reads
// the archive on in its own order and decompresses the entries after them
// into memory, so that saving entries in the archive's order decompresses
// the stream once, alongside the system's work of creating and writing the
// files. The thread runs ahead by at most AHEAD_BUDGET bytes of data and
// AHEAD_JOBS entries and looks at most AHEAD_REACH entries beyond the one
// asked for. What its extraction wrote and reported is
// handed to the real file and progress callback once the entry is asked for,
// in the same order, so the file, the progress and the result are those of
// extracting it then. An entry larger than AHEAD_MAX_SIZE is handed over while
// the thread decompresses it, at most STREAM_WINDOW bytes ahead of its file.
enum : uint64_t {
    AHEAD_MAX_SIZE = 4 * 1024 * 1024,
    STREAM_WINDOW = 4 * 1024 * 1024,
    AHEAD_BUDGET = 16 * 1024 * 1024,
};
enum : int32_t { AHEAD_JOBS = 64, AHEAD_REACH = 512 };

// Jobs are queued in entry order and in the archive's order. The thread adds
// to a job's recording under the queue's lock.
struct LibraryJob : AheadJob {
    LibraryRecord record;
    bool streamed;  // handed over while it is decompressed
    bool recorded;  // false: the thread left it, the reader having failed before it
    uint16_t result;
    bool readerFailed;  // the reader failed under it
};

// A tar in one gzip stream, once listed whole, is read from access points
// recorded about every SEEK_SPAN bytes of its data (at most SEEK_POINTS of
// them, the span doubling beyond), so that an entry far from where the
// extractors stand costs no pass from the start.
enum : uint64_t { SEEK_SPAN = 1024 * 1024 };
enum : uint32_t { SEEK_POINTS = 512 };

// The forward extractor reads the archive in its order: while jobs are
// queued it is the thread's, else the caller's. Entries it has passed are
// extracted by the other, so that going back for one of them (a link to an
// earlier file, a list in another order) leaves the forward pass where it is;
// when the entries asked for go on from there instead, the two change places.
struct LibraryFormatState {
    ByteSource source;
    LibraryShape shape;
    LibraryListing listing;
    LibraryExtractor extractors[2];
    LibraryExtractor* forward;
    LibraryExtractor* behind;
    AheadQueue ahead;
    int64_t promised;  // the archive header of the last queued entry's data
    bool aheadFailed;  // the reader failed under a job: the jobs after it are left
    LibraryExtractor* aheadReader;  // the running job's: the forward one when it began
    int32_t lastAsked;
    CRITICAL_SECTION seekLock;  // the index's points, shared by both extractors' cursors
    GzipIndex index;
    GzipCursor* cursors[2];  // the extractors', made when first needed
};

void LockSeek(void* context) { EnterCriticalSection((CRITICAL_SECTION*)context); }
void UnlockSeek(void* context) { LeaveCriticalSection((CRITICAL_SECTION*)context); }

// Whether passes may begin at an entry's header; the extractors then have
// their cursors, and their passes from the start read through runs of blocks
// when the listing ended reading so.
bool Seekable(LibraryFormatState* t) {
    if (!LibraryListingSeekable(&t->listing)) return false;
    for (int i = 0; i < 2; i++) {
        if (t->cursors[i]) continue;
        t->cursors[i] = new GzipCursor;
        GzipCursorInit(t->cursors[i], &t->index);
        t->extractors[i].cursor = t->cursors[i];
        t->extractors[i].throughRuns = t->listing.listedThroughRuns;
    }
    return true;
}

// The sink and progress callback of the thread's extraction: each records
// into the job under the lock. A streamed job's writes wait while the caller
// has STREAM_WINDOW bytes still to take; an abandoned job's stop the
// extraction.
struct AheadTarget {
    AheadQueue* ahead;
    LibraryJob* job;
};

bool AheadWrite(void* context, const void* data, uint32_t length) {
    AheadTarget* t = (AheadTarget*)context;
    AheadQueue* a = t->ahead;
    EnterCriticalSection(&a->lock);
    ExtractSink recording = RecordingSink(&t->job->recording);
    recording.write(recording.context, data, length);
    if (t->job->streamed) WakeAllConditionVariable(&a->changed);
    while (t->job->streamed && t->job->recording.data.size() >= STREAM_WINDOW && !AheadAbandoned(a))
        SleepConditionVariableCS(&a->changed, &a->lock, INFINITE);
    LeaveCriticalSection(&a->lock);
    return !AheadAbandoned(a);
}

// Records into the job under the lock; the caller, waiting for what a
// streamed job gives, is told at once (for any other job, once it is done).
template <typename Record>
void RecordLocked(void* context, Record record) {
    AheadTarget* t = (AheadTarget*)context;
    EnterCriticalSection(&t->ahead->lock);
    record(&t->job->recording);
    if (t->job->streamed) WakeAllConditionVariable(&t->ahead->changed);
    LeaveCriticalSection(&t->ahead->lock);
}

bool AheadSkip(void* context, uint64_t length) {
    RecordLocked(context, [&](ExtractRecording* r) { RecordingSink(r).skip(r, length); });
    return !AheadAbandoned(((AheadTarget*)context)->ahead);
}

void AheadTime(void* context, const EntryTime& time) {
    RecordLocked(context, [&](ExtractRecording* r) { RecordingSink(r).setTime(r, time); });
}

void AheadReason(void* context, const char* reason) {
    RecordLocked(context, [&](ExtractRecording* r) { RecordingSink(r).explain(r, reason); });
}

bool AheadReport(void* context, uint32_t percent) {
    RecordLocked(context, [&](ExtractRecording* r) { RecordingProgress(r).report(r, percent); });
    return AheadAbandoned(((AheadTarget*)context)->ahead);
}

AheadJob* MakeJob() { return new LibraryJob; }

// Each job after a failure would begin a new pass: the caller extracts them
// itself.
bool BeginJob(void* owner, AheadQueue*, AheadJob* j) {
    LibraryFormatState* t = (LibraryFormatState*)owner;
    LibraryJob* job = (LibraryJob*)j;
    if (t->aheadFailed) {
        job->recorded = false;
        return false;
    }
    RecordingClear(&job->recording);
    job->recording.data.reserve((size_t)job->charged);
    t->aheadReader = t->forward;
    return true;
}

void RunJob(void* owner, AheadQueue* a, AheadJob* j) {
    LibraryFormatState* t = (LibraryFormatState*)owner;
    LibraryJob* job = (LibraryJob*)j;
    LibraryExtractor* x = t->aheadReader;
    AheadTarget target = {a, job};
    ExtractSink sink = {&target, AheadWrite, AheadSkip, AheadTime, AheadReason};
    job->result = LibraryExtract(x, t->source, t->shape, job->record, sink, ExtractProgress{&target, AheadReport});
    job->readerFailed = !x->open || x->reader.failed;
}

void EndJob(void* owner, AheadQueue*, AheadJob* j) {
    LibraryFormatState* t = (LibraryFormatState*)owner;
    LibraryJob* job = (LibraryJob*)j;
    job->recording.result = job->result;
    job->recorded = true;
    if (job->readerFailed) t->aheadFailed = true;
}

// The caller holds the lock in these.

// The job decompressed ahead for entry, left at the front of the queue: done,
// or a streamed one the thread has begun. Null when entry was not queued, or
// the thread left it, and then the queue is empty. Jobs queued for entries
// before it are dropped.
LibraryJob* TakeJob(AheadQueue* a, int32_t entry) {
    while (!a->jobs.empty() && a->jobs.front()->entry < entry) AheadGiveBack(a, AheadPop(a, false));
    if (!a->jobs.empty() && a->jobs.front()->entry == entry) {
        LibraryJob* job = (LibraryJob*)a->jobs.front();
        while (!job->done && !(job->streamed && a->running == job))
            SleepConditionVariableCS(&a->changed, &a->lock, INFINITE);
        if (!job->done || job->recorded) return job;
    }
    AheadDrop(a);
    return nullptr;
}

// The caller's sink, noting a write that fails: the extraction then says so,
// as it does when it writes the file itself.
struct CheckedSink {
    const ExtractSink* sink;
    bool failed;
};

bool CheckedWrite(void* context, const void* data, uint32_t length) {
    CheckedSink* c = (CheckedSink*)context;
    c->failed = !c->sink->write(c->sink->context, data, length);
    return !c->failed;
}

bool CheckedSkip(void* context, uint64_t length) {
    CheckedSink* c = (CheckedSink*)context;
    c->failed = !c->sink->skip(c->sink->context, length);
    return !c->failed;
}

void CheckedTime(void* context, const EntryTime& time) {
    const ExtractSink* sink = ((CheckedSink*)context)->sink;
    sink->setTime(sink->context, time);
}

void CheckedReason(void* context, const char* reason) {
    const ExtractSink* sink = ((CheckedSink*)context)->sink;
    sink->explain(sink->context, reason);
}

// Hands what the thread recorded of job to sink and progress, as it comes,
// and answers the result: the extraction's once it is done, EXTRACT_FAILED
// when a write fails or the caller asks to stop. The job is then off the
// queue and given back.
uint16_t HandOver(AheadQueue* a, LibraryJob* job, const ExtractSink& sink, const ExtractProgress& progress) {
    CheckedSink checked = {&sink, false};
    ExtractSink replayed = sink;
    replayed.context = &checked;
    replayed.write = CheckedWrite;
    replayed.skip = sink.skip ? CheckedSkip : nullptr;
    replayed.setTime = sink.setTime ? CheckedTime : nullptr;
    replayed.explain = sink.explain ? CheckedReason : nullptr;
    ExtractRecording piece;
    uint16_t result = EXTRACT_FAILED;
    for (;;) {
        while (!job->done && job->recording.events.empty()) SleepConditionVariableCS(&a->changed, &a->lock, INFINITE);
        bool last = job->done;
        RecordingClear(&piece);
        piece.data.swap(job->recording.data);
        piece.events.swap(job->recording.events);
        piece.times.swap(job->recording.times);
        piece.reasons.swap(job->recording.reasons);
        piece.result = last ? job->recording.result : (uint16_t)EXTRACT_OK;
        WakeAllConditionVariable(&a->changed);
        LeaveCriticalSection(&a->lock);
        result = ReplayRecording(piece, replayed, progress);
        EnterCriticalSection(&a->lock);
        if (last || result != EXTRACT_OK) break;
    }
    // The recording's memory goes back with the job.
    piece.data.swap(job->recording.data);
    AheadGiveBack(a, AheadPop(a, job->done));
    return checked.failed ? LibraryWriteFails(sink) : result;
}

// Queues the entries after the one asked for whose data lies further on in
// the archive, in order, as far as the budget goes; entries whose data the
// reader has passed are left to the other extractor.
void QueueAhead(LibraryFormatState* t, int32_t entry) {
    AheadQueue* a = &t->ahead;
    if (a->jobs.empty()) {
        // The thread is idle: the queue starts where the forward reader stands.
        const LibraryExtractor* x = t->forward;
        if (x->open && x->reader.failed) return;
        t->aheadFailed = false;
        t->promised = x->open ? (x->dataRead ? x->reader.header : x->reader.header - 1) : -1;
        a->looked = entry;
    }
    if (t->aheadFailed) return;
    if (a->looked < entry) a->looked = entry;
    // Topped up in batches, once the queue holds no more than half of what
    // it may, the thread woken once for the batch: waking it for each entry
    // taken costs the saving thread more than a small file's data.
    if ((int32_t)a->jobs.size() > AHEAD_JOBS / 2 || a->queuedBytes > AHEAD_BUDGET / 2) return;
    bool queued = false;
    while (AheadRoom(a, entry)) {
        LibraryRecord next;
        if (!LibraryListedRecord(&t->listing, a->looked + 1, &next)) break;
        a->looked++;
        if (next.dataHeader <= t->promised) continue;
        LibraryJob* job = (LibraryJob*)AheadNewJob(a);
        job->entry = a->looked;
        job->record = next;
        job->streamed = next.size > AHEAD_MAX_SIZE;
        job->charged = job->streamed ? STREAM_WINDOW : next.size;
        job->recorded = false;
        if (!AheadPush(a, job)) break;
        t->promised = next.dataHeader;
        queued = true;
    }
    if (queued) AheadWake(a);
}

uint32_t Step(void* state, uint32_t maxChunks, const ListingEnvironment& env) {
    return LibraryListingStep(&((LibraryFormatState*)state)->listing, maxChunks, env);
}

const ListingStatus* Status(void* state) { return &((LibraryFormatState*)state)->listing.status; }

uint16_t Extract(void* state, int32_t entry, const ExtractSink& sink, const ExtractProgress& progress) {
    LibraryFormatState* t = (LibraryFormatState*)state;
    LibraryRecord r;
    if (!LibraryListedRecord(&t->listing, entry, &r)) return EXTRACT_FAILED;
    AheadQueue* a = &t->ahead;
    const int32_t lastAsked = t->lastAsked;
    bool onward = entry > lastAsked;
    t->lastAsked = entry;
    EnterCriticalSection(&a->lock);
    LibraryJob* job = TakeJob(a, entry);
    if (job) {
        QueueAhead(t, entry);
        uint16_t result = HandOver(a, job, sink, progress);
        LeaveCriticalSection(&a->lock);
        return result;
    }
    LeaveCriticalSection(&a->lock);
    // The queue is empty, so the thread leaves the forward extractor alone.
    LibraryExtractor* f = t->forward;
    bool forward = LibraryExtractReadsOn(f, r) || !f->open || f->reader.failed;
    if (Seekable(t)) {
        // Where the forward pass would decompress far to reach the entry, the
        // other one goes there, by reading on or from the nearest point.
        forward = !LibraryJumpPays(&t->listing, &t->index, f, r);
        if (!forward && LibraryJumpPays(&t->listing, &t->index, t->behind, r))
            LibraryExtractorJump(t->behind, &t->listing, r);
    }
    uint16_t result = LibraryExtract(forward ? f : t->behind, t->source, t->shape, r, sink, progress);
    if (!forward && onward) std::swap(t->forward, t->behind);
    // Entries asked for one after another in the archive's order are read
    // ahead; in another order, what the thread read ahead would be dropped
    // at the next request.
    if (onward && entry - lastAsked <= AHEAD_JOBS && t->shape == LIBRARY_ARCHIVE) {
        EnterCriticalSection(&a->lock);
        QueueAhead(t, entry);
        LeaveCriticalSection(&a->lock);
    }
    return result;
}

void Close(void* state) {
    LibraryFormatState* t = (LibraryFormatState*)state;
    AheadEnd(&t->ahead);
    LibraryListingClose(&t->listing);
    for (LibraryExtractor& x : t->extractors) LibraryExtractorClose(&x);
    for (GzipCursor* c : t->cursors)
        if (c) {
            GzipCursorEnd(c);
            delete c;
        }
    DeleteCriticalSection(&t->seekLock);
    delete t;
}

void IndexFolders(void* state, FolderIndex* folders) {
    LibraryListing* l = &((LibraryFormatState*)state)->listing;
    ListingAttachFolders(&l->writer, &l->status, folders);
}

bool FolderTime(void* state, int32_t folder, EntryTime* time) {
    return ListingFolderTime(&((LibraryFormatState*)state)->listing.writer, folder, time);
}

// The kind the status reports: tar keeps its own kinds.
uint32_t KindOf(LibraryShape shape, int format, int filter) {
    if (shape == LIBRARY_SINGLE) return KIT_KIND_COMPRESSED;
    if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR) {
        if (filter == ARCHIVE_FILTER_NONE) return KIT_KIND_TAR;
        if (filter == ARCHIVE_FILTER_GZIP) return KIT_KIND_TAR_GZIP;
    }
    return KIT_KIND_LIBRARY;
}

}  // namespace

uint32_t LibraryFilterOpen(const ArchiveFile& file, const char* path, LibraryShape shape, int format, int filter) {
    ArchiveDocument* d = CreateArchiveDocument(file);
    LibraryFormatState* t = new LibraryFormatState;
    t->source = d->source;
    t->shape = shape;
    LibraryListingOpen(&t->listing, t->source, shape, SingleEntryName(path ? path : ""), LISTING_CAPACITY,
                       EmitChunkToDocument, DocumentContext(d->filter));
    for (LibraryExtractor& x : t->extractors) LibraryExtractorInit(&x);
    t->forward = &t->extractors[0];
    t->behind = &t->extractors[1];
    AheadInit(&t->ahead, AheadLimits{AHEAD_JOBS, AHEAD_BUDGET, AHEAD_REACH},
              AheadWork{t, MakeJob, BeginJob, RunJob, EndJob});
    t->promised = -1;
    t->aheadFailed = false;
    t->aheadReader = nullptr;
    t->lastAsked = -1;
    InitializeCriticalSection(&t->seekLock);
    GzipIndexInit(&t->index, t->source, SEEK_SPAN, SEEK_POINTS, GzipIndexLock{&t->seekLock, LockSeek, UnlockSeek});
    t->cursors[0] = t->cursors[1] = nullptr;
    uint32_t kind = KindOf(shape, format, filter);
    ArchiveFormat attached = {t, kind, Step, Status, Extract, Close, IndexFolders, FolderTime};
    return AttachArchiveFormat(d, attached);
}
