// Entries on their way from the logging threads to the error log's writer: first in, first out, bounded.
#pragma once

#include "diagnostics/error_log_line.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace Corvane::DebugUtil {

// Any thread. Its lock is held only to move entries in and out, never while anything is written or logged.
class ErrorLogQueue {
public:
    static constexpr std::size_t CAPACITY = 10000;

    struct Batch {
        // How many entries were dropped just before the first of these to make room.
        std::uint64_t dropped = 0;
        std::deque<PendingLogEntry> entries;
    };

    // Appends the entry; when the queue is full the oldest entry makes room and is counted as dropped. Nothing once
    // closed.
    void Push(PendingLogEntry entry);
    // Everything queued so far, in order, with the drops since the last take.
    Batch TakeAll();
    // Blocks until an entry is queued or the queue is closed; false once it is closed and empty.
    bool WaitForEntries();
    // Wakes the waiting writer for the last time; entries queued before stay to be taken.
    void Close();

    // Entries dropped since the queue was made.
    std::uint64_t DroppedTotal() const { return m_droppedTotal.load(std::memory_order_relaxed); }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<PendingLogEntry> m_entries;
    std::uint64_t m_dropped = 0;
    bool m_closed = false;
    std::atomic<std::uint64_t> m_droppedTotal{0};
};

} // namespace Corvane::DebugUtil
