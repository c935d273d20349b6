// Batches written to "error.log" with plain POSIX writes: nothing is buffered in the process, so a written batch is
// in the file for any reader at once.
#include "diagnostics/error_log_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Corvane::DebugUtil {

namespace {

// The whole text, or false with errno set.
bool WriteAll(int fd, const std::string& text)
{
    // write may take fewer bytes than asked. If 60 of 100 go out, next moves on by 60, left
    // becomes 40 and the loop writes the rest.
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            // A signal arrived before any byte was transferred, so the same range is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string Text(const ErrorLogQueue::Batch& batch)
{
    std::string text;
    // Entries dropped earlier show as one extra warning line ahead of the batch, such as "3 log
    // entries dropped". Its time comes from entries.front(), so the batch must not be empty;
    // WriteLocked checks that first.
    if (batch.dropped > 0) {
        // Stamped as the first entry kept, so the file stays in time order.
        AppendErrorLogLine(text, PendingLogEntry{engine::LogType::Warning,
                                                 fmt::format("{0} log entries dropped", batch.dropped),
                                                 {},
                                                 batch.entries.front().time});
    }
    for (const PendingLogEntry& entry : batch.entries)
        AppendErrorLogLine(text, entry);
    return text;
}

} // namespace

ErrorLogFile::ErrorLogFile(std::string path) : m_path(std::move(path)) {}

ErrorLogFile::~ErrorLogFile()
{
    std::lock_guard lock(m_lock);
    CloseLocked();
}

std::string ErrorLogFile::Open()
{
    std::lock_guard lock(m_lock);
    std::string failure;
    OpenLocked(failure);
    return failure;
}

void ErrorLogFile::WritePending(ErrorLogQueue& queue)
{
    std::lock_guard lock(m_lock);
    // The queue is emptied while m_lock is held, so batches taken by different threads reach the
    // file in the order they were taken. The lock order is this file's lock, then the queue's.
    WriteLocked(queue.TakeAll());
}

void ErrorLogFile::WriteLocked(const ErrorLogQueue::Batch& batch)
{
    // Another caller may have taken the entries since the writer woke. An empty batch neither
    // opens the file nor changes the failure state.
    if (batch.entries.empty())
        return;
    std::string failure;
    if (!OpenLocked(failure)) {
        ReportFailure(failure);
        return;
    }
    if (!WriteAll(m_fd, Text(batch))) {
        // The message is built before CloseLocked, because close may change errno.
        ReportFailure(fmt::format("cannot write {0}: {1}", m_path, std::strerror(errno)));
        CloseLocked();
        return;
    }
    // A success ends the failing streak, so the next failure is reported again.
    m_failing = false;
    m_written.fetch_add(batch.entries.size(), std::memory_order_relaxed);
}

bool ErrorLogFile::OpenLocked(std::string& failure)
{
    if (m_fd >= 0)
        return true;
    // O_APPEND places each write at the current end of the file, and O_CLOEXEC keeps the
    // descriptor out of programs this process starts.
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        failure = fmt::format("cannot open {0}: {1}", m_path, std::strerror(errno));
        return false;
    }
    return true;
}

void ErrorLogFile::CloseLocked()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // -1 marks the file as closed: OpenLocked then opens it again, and a second close does
    // nothing.
    m_fd = -1;
}

void ErrorLogFile::ReportFailure(const std::string& failure)
{
    if (m_failing)
        return;
    m_failing = true;
    const std::string line = fmt::format("error log: {0}; entries are dropped until it can be written again\n", failure);
    std::fputs(line.c_str(), stderr);
}

} // namespace Corvane::DebugUtil
