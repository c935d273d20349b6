// The threaded listener sees entries of every thread as they are logged.
#include "tests/support/log_capture.h"

namespace CorvaneTest {

// Collects log entries through a listener that may run on any logging thread, so m_lock guards
// m_entries. The counting methods work on the copy that Entries() takes, and so don't hold the
// lock while they compare. The token is the last member, so the mutex and the list exist before
// the listener can run.
LogCapture::LogCapture()
    : m_token(engine::Log::AddThreadedListener([this](const engine::LogEntry& entry) {
          std::lock_guard guard(m_lock);
          m_entries.push_back(entry);
      }))
{
}

// The listener goes before the members it writes to are destroyed.
LogCapture::~LogCapture() { engine::Log::RemoveThreadedListener(m_token); }

void LogCapture::Clear()
{
    std::lock_guard guard(m_lock);
    m_entries.clear();
}

std::vector<engine::LogEntry> LogCapture::Entries() const
{
    std::lock_guard guard(m_lock);
    return m_entries;
}

int LogCapture::Count(engine::LogType type, std::string_view message) const
{
    int count = 0;
    for (const engine::LogEntry& entry : Entries())
        count += (entry.type == type && entry.message == message) ? 1 : 0;
    return count;
}

int LogCapture::CountContaining(engine::LogType type, std::string_view text) const
{
    int count = 0;
    // An empty text is found in every message, so it counts all entries of the type.
    for (const engine::LogEntry& entry : Entries())
        count += (entry.type == type && entry.message.find(text) != std::string::npos) ? 1 : 0;
    return count;
}

int LogCapture::Count(engine::LogType type) const
{
    int count = 0;
    for (const engine::LogEntry& entry : Entries())
        count += entry.type == type ? 1 : 0;
    return count;
}

std::vector<std::string> LogCapture::Messages(engine::LogType type) const
{
    std::vector<std::string> messages;
    for (const engine::LogEntry& entry : Entries()) {
        if (entry.type == type)
            messages.push_back(entry.message);
    }
    return messages;
}

} // namespace CorvaneTest
