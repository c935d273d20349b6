// A capture of the engine log for tests.
#pragma once

#include "engine/log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace CorvaneTest {

// Every entry logged on any thread while it lives, in the order logged.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Clear();
    std::vector<engine::LogEntry> Entries() const;
    int Count(engine::LogType type, std::string_view message) const;
    int Count(engine::LogType type) const;
    // Entries of the type whose message contains the text.
    int CountContaining(engine::LogType type, std::string_view text) const;
    // The messages of one type, in the order logged.
    std::vector<std::string> Messages(engine::LogType type) const;

private:
    mutable std::mutex m_lock;
    std::vector<engine::LogEntry> m_entries;
    engine::LogListenerToken m_token;
};

// One frame at the target rate the tests assume.
inline constexpr float FRAME = 1.0f / 60.0f;

} // namespace CorvaneTest
