// The read-ahead queue the archive filters share: while entries are written
// into their files, a thread of the filter extracts the entries after them
// into memory (an ExtractRecording each), in entry order, so that saving the
// entries in the archive's order decompresses some while the system creates
// and writes others. The queue holds at most a number of jobs and of bytes,
// and looks at most a number of entries beyond the one asked for; finished
// jobs go back to a pool for the next.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <deque>
#include <vector>

#include "host/formats/extract_recording.h"

enum : uint64_t {
    // A recording's memory kept for the next job; a larger one is given back.
    AHEAD_KEPT_CAPACITY = 256 * 1024,
};

struct AheadLimits {
    int32_t jobs;    // jobs queued at most
    uint64_t bytes;  // bytes of data they hold at most
    int32_t reach;   // entries looked at beyond the one asked for
};

// A filter's job derives from this one and adds what its extraction needs.
struct AheadJob {
    int32_t entry;
    uint64_t charged;  // bytes of the budget it holds
    // What the extraction gave and the caller has not taken yet.
    ExtractRecording recording;
    bool done;
    virtual ~AheadJob() {}
};

struct AheadQueue;

// What a filter's thread does with a job: begin (under the lock; false
// leaves the job done without running it), run (outside the lock) and end
// (under the lock, before the job is marked done).
struct AheadWork {
    void* owner;
    AheadJob* (*make)();
    bool (*begin)(void* owner, AheadQueue* q, AheadJob* job);
    void (*run)(void* owner, AheadQueue* q, AheadJob* job);
    void (*end)(void* owner, AheadQueue* q, AheadJob* job);
};

struct AheadQueue {
    CRITICAL_SECTION lock;
    CONDITION_VARIABLE changed;
    HANDLE thread;
    bool quit;
    std::deque<AheadJob*> jobs;  // in entry order
    AheadJob* running;           // the job the thread works on, outside the lock
    volatile LONG abandon;       // the running job is no longer wanted: it stops where it can
    std::vector<AheadJob*> spare;
    int32_t looked;  // the last entry looked at for the queue
    uint64_t queuedBytes;
    AheadLimits limits;
    AheadWork work;
};

void AheadInit(AheadQueue* q, const AheadLimits& limits, const AheadWork& work);
// Stops the thread (its running job abandoned) and frees the jobs.
void AheadEnd(AheadQueue* q);
bool AheadAbandoned(AheadQueue* q);

// The caller holds the lock in these.

// Whether the queue has room for the entry after the last one looked at.
bool AheadRoom(const AheadQueue* q, int32_t entry);
// A job from the pool, or a new one, for the caller to set up and push.
AheadJob* AheadNewJob(AheadQueue* q);
// Queues a set-up job (the thread started on first use); false when the
// thread cannot be started (the job goes back to the pool).
bool AheadPush(AheadQueue* q, AheadJob* job);
// Tells the thread of the jobs pushed, once for a batch of them.
void AheadWake(AheadQueue* q);
// Takes the front job off the queue; it is the caller's until given back. A
// job not wanted that the thread works on is abandoned first; a wanted one is
// waited for.
AheadJob* AheadPop(AheadQueue* q, bool wanted);
void AheadGiveBack(AheadQueue* q, AheadJob* job);
// Empties the queue: the thread is then idle.
void AheadDrop(AheadQueue* q);
