/*
 * Runs queued jobs one at a time on a single worker thread, started by the first push, while
 * callers add, take and recycle jobs under one lock. A job comes from spare or make(), waits in
 * jobs until popped, and returns to spare when given back; a popped job is in neither list, so
 * AheadEnd does not free it. One condition variable signals both new and finished work, so each
 * waiter rechecks its own condition after waking. AheadInit must come before everything else and
 * AheadEnd last.
 */
#include "host/chunks/read_ahead.h"

namespace {

DWORD WINAPI AheadThread(void* param) {
    AheadQueue* q = (AheadQueue*)param;
    EnterCriticalSection(&q->lock);
    while (!q->quit) {
        AheadJob* job = nullptr;
        for (AheadJob* j : q->jobs)
            if (!j->done) {
                job = j;
                break;
            }
        if (!job) {
            SleepConditionVariableCS(&q->changed, &q->lock, INFINITE);
            continue;
        }
        if (!q->work.begin(q->work.owner, q, job)) {
            job->done = true;
            WakeAllConditionVariable(&q->changed);
            continue;
        }
        q->running = job;
        // Cleared under the lock before the run, so that a request meant for an earlier job cannot
        // stop this one.
        InterlockedExchange(&q->abandon, 0);
        LeaveCriticalSection(&q->lock);
        q->work.run(q->work.owner, q, job);
        EnterCriticalSection(&q->lock);
        q->work.end(q->work.owner, q, job);
        job->done = true;
        q->running = nullptr;
        WakeAllConditionVariable(&q->changed);
    }
    LeaveCriticalSection(&q->lock);
    return 0;
}

}  // namespace

void AheadInit(AheadQueue* q, const AheadLimits& limits, const AheadWork& work) {
    InitializeCriticalSection(&q->lock);
    InitializeConditionVariable(&q->changed);
    q->thread = nullptr;
    q->quit = false;
    q->running = nullptr;
    q->abandon = 0;
    q->looked = -1;
    q->queuedBytes = 0;
    q->limits = limits;
    q->work = work;
}

void AheadEnd(AheadQueue* q) {
    if (q->thread) {
        EnterCriticalSection(&q->lock);
        q->quit = true;
        InterlockedExchange(&q->abandon, 1);
        WakeAllConditionVariable(&q->changed);
        LeaveCriticalSection(&q->lock);
        WaitForSingleObject(q->thread, INFINITE);
        CloseHandle(q->thread);
    }
    for (AheadJob* j : q->jobs) delete j;
    for (AheadJob* j : q->spare) delete j;
    DeleteCriticalSection(&q->lock);
}

bool AheadAbandoned(AheadQueue* q) { return InterlockedCompareExchange(&q->abandon, 0, 0) != 0; }

// Bytes are tested before the next job is charged, so the total can pass the limit by one job:
// with a limit of 16 MiB and 15 queued, a 4 MiB job still goes in, making 19.
bool AheadRoom(const AheadQueue* q, int32_t entry) {
    return (int32_t)q->jobs.size() < q->limits.jobs && q->queuedBytes < q->limits.bytes &&
           q->looked < entry + q->limits.reach && q->looked < INT32_MAX;
}

AheadJob* AheadNewJob(AheadQueue* q) {
    if (q->spare.empty()) return q->work.make();
    AheadJob* job = q->spare.back();
    q->spare.pop_back();
    return job;
}

bool AheadPush(AheadQueue* q, AheadJob* job) {
    if (!q->thread) {
        q->thread = CreateThread(nullptr, 0, AheadThread, q, 0, nullptr);
        if (!q->thread) {
            q->spare.push_back(job);
            return false;
        }
    }
    job->done = false;
    q->jobs.push_back(job);
    q->queuedBytes += job->charged;
    return true;
}

void AheadWake(AheadQueue* q) { WakeAllConditionVariable(&q->changed); }

// The queue must not be empty. A job that has not started is taken at once, since the worker picks
// jobs only under the lock.
AheadJob* AheadPop(AheadQueue* q, bool wanted) {
    AheadJob* job = q->jobs.front();
    if (q->running == job && !wanted) {
        InterlockedExchange(&q->abandon, 1);
        WakeAllConditionVariable(&q->changed);
    }
    while (q->running == job) SleepConditionVariableCS(&q->changed, &q->lock, INFINITE);
    q->jobs.pop_front();
    q->queuedBytes -= job->charged;
    return job;
}

void AheadGiveBack(AheadQueue* q, AheadJob* job) {
    if (job->recording.data.capacity() > AHEAD_KEPT_CAPACITY) std::vector<uint8_t>().swap(job->recording.data);
    q->spare.push_back(job);
}

void AheadDrop(AheadQueue* q) {
    while (!q->jobs.empty()) AheadGiveBack(q, AheadPop(q, false));
}
