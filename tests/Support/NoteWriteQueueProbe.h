#pragma once

#include "Store/Model/Repositories/NoteWriteQueue.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <utility>

// Looks into a NoteWriteQueue from a test: waits for its writes, shortens
// its waits, and runs code on its thread before each attempt and as a write
// starts waiting for another writer's lock.
class NoteWriteQueueProbe
{
public:
    // How many writes wait to start (at most one per note).
    static int queuedCount(NoteWriteQueue &queue)
    {
        const std::lock_guard lock(queue.m_mutex);
        return int(queue.m_queued.size());
    }

    // Whether a write is queued, being written or kept after a failure.
    static bool isBusy(NoteWriteQueue &queue)
    {
        const std::lock_guard lock(queue.m_mutex);
        return !queue.m_queued.empty() || queue.m_writing || !queue.m_kept.empty();
    }

    // Waits until no write is queued or being written, then hands over the
    // outcomes not handed over yet, in order. Writes kept after a failure
    // do not count until their retry starts.
    static void finish(NoteWriteQueue &queue)
    {
        {
            std::unique_lock lock(queue.m_mutex);
            queue.m_drained.wait(lock,
                                 [&queue] { return queue.m_queued.empty() && !queue.m_writing; });
        }
        queue.deliver();
    }

    // Runs on the writing thread before each attempt; when it throws, the
    // attempt fails with that error (the store refuses it).
    static void setBeforeEachJob(NoteWriteQueue &queue, std::function<void()> hook)
    {
        const std::lock_guard lock(queue.m_mutex);
        queue.m_beforeEachJob = std::move(hook);
    }

    // The wait for another writer's lock and the retry pauses.
    static void setWaits(NoteWriteQueue &queue, int busyMilliseconds, int firstRetryMilliseconds,
                         int longestRetryMilliseconds)
    {
        const std::lock_guard lock(queue.m_mutex);
        queue.m_busyWait = std::chrono::milliseconds(busyMilliseconds);
        queue.m_firstRetry = std::chrono::milliseconds(firstRetryMilliseconds);
        queue.m_longestRetry = std::chrono::milliseconds(longestRetryMilliseconds);
    }

    // Runs on the writing thread each time a write starts waiting for
    // another writer's lock, with the moment the wait ends at the latest
    // and whether the queue is stopping.
    static void setLockWaitObserver(
        NoteWriteQueue &queue,
        std::function<void(NoteWriteQueue::Clock::time_point limit, bool stopping)> observer)
    {
        const std::lock_guard lock(queue.m_mutex);
        queue.m_lockWaitObserver = std::move(observer);
    }
};
