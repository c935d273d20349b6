// "error.log" opened for appending, and the lock that orders every write and every read of it.
#pragma once

#include "diagnostics/error_log_queue.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

namespace Corvane::DebugUtil {

// Any thread. Nothing done under the lock logs through the engine log: the entries it would queue are this file's
// own input, and a failure here reported there would come straight back. A write that fails drops its batch, closes
// the file for the next batch to reopen, and is reported once on standard error until a write succeeds again.
class ErrorLogFile {
public:
    explicit ErrorLogFile(std::string path);
    ~ErrorLogFile();
    ErrorLogFile(const ErrorLogFile&) = delete;
    ErrorLogFile& operator=(const ErrorLogFile&) = delete;

    // Opens the file, created when missing; the text of the failure when it cannot be (the next write tries again).
    std::string Open();

    // Takes what the queue holds and writes it, with a line on the entries dropped before it, as one write.
    void WritePending(ErrorLogQueue& queue);

    // Under the lock, once what the queue holds is written: `use(path)` sees whole entries only and nothing is
    // written meanwhile. The file is closed for it and reopened, for appending, by the next write whatever `use` did.
    template <class Use>
    decltype(auto) WithWholeFile(ErrorLogQueue& queue, Use&& use)
    {
        std::lock_guard lock(m_lock);
        WriteLocked(queue.TakeAll());
        CloseLocked();
        return std::forward<Use>(use)(static_cast<const std::string&>(m_path));
    }

    const std::string& Path() const { return m_path; }
    // Entries written since the file was made.
    std::uint64_t Written() const { return m_written.load(std::memory_order_relaxed); }

private:
    void WriteLocked(const ErrorLogQueue::Batch& batch);
    bool OpenLocked(std::string& failure);
    void CloseLocked();
    void ReportFailure(const std::string& failure);

    const std::string m_path;
    std::mutex m_lock;
    int m_fd = -1;
    bool m_failing = false;
    std::atomic<std::uint64_t> m_written{0};
};

} // namespace Corvane::DebugUtil
