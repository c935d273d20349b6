// The bounded queue between the logging threads and the writer.
#include "diagnostics/error_log_queue.h"

#include <utility>

namespace Corvane::DebugUtil {

void ErrorLogQueue::Push(PendingLogEntry entry)
{
    bool wasEmpty = false;
    {
        std::lock_guard lock(m_lock);
        if (m_closed)
            return;
        if (m_entries.size() == CAPACITY) {
            m_entries.pop_front();
            ++m_dropped;
            m_droppedTotal.fetch_add(1, std::memory_order_relaxed);
        }
        wasEmpty = m_entries.empty();
        m_entries.push_back(std::move(entry));
    }
    // The writer waits only on an empty queue; waking it for every entry would cost the logging thread a system call.
    if (wasEmpty)
        m_ready.notify_one();
}

ErrorLogQueue::Batch ErrorLogQueue::TakeAll()
{
    Batch batch;
    std::lock_guard lock(m_lock);
    batch.dropped = std::exchange(m_dropped, 0);
    batch.entries.swap(m_entries);
    return batch;
}

bool ErrorLogQueue::WaitForEntries()
{
    std::unique_lock lock(m_lock);
    m_ready.wait(lock, [this] { return m_closed || !m_entries.empty(); });
    return !m_entries.empty();
}

void ErrorLogQueue::Close()
{
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
    }
    m_ready.notify_all();
}

} // namespace Corvane::DebugUtil
