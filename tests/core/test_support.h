// Helpers of the core and asset suites: temporary data folders and a capture of the engine log.
#pragma once

#include "engine/application.h"
#include "engine/log.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace CorvaneTest {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    // The counter keeps folders of one process apart even if the random number repeats, and the
    // random number keeps processes running at the same time apart.
    TempFolder()
    {
        static std::atomic<int> counter{0};
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() /
                 ("corvane-test-" + std::to_string(random()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        // With an error code, remove_all reports a failed deletion here instead of throwing
        // filesystem_error, and an exception leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would share the path, and whichever object died first would delete the folder under
    // the other.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The argument has to be relative: joining an absolute path replaces the folder instead of
    // extending it.
    std::string Join(std::string_view relative) const { return (m_path / relative).string(); }

    // Creates the parent folders on the way and replaces earlier content. Binary mode keeps line
    // ends exactly as given, so byte comparisons hold on every platform.
    void Write(std::string_view relative, std::string_view content) const
    {
        const std::filesystem::path path = m_path / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    // A missing file reads as an empty string, just like an empty one; use Exists to tell them
    // apart.
    std::string Read(std::string_view relative) const
    {
        std::ifstream in(m_path / relative, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    bool Exists(std::string_view relative) const { return std::filesystem::exists(m_path / relative); }

private:
    std::filesystem::path m_path;
};

// The engine's persistent and shipped folders pointed at two temporary folders for the test's length.
struct DataFolders {
    // Both folders are members, so they already exist when this body hands their paths to the
    // engine.
    DataFolders()
    {
        engine::Application::SetPersistentDataPath(persistent.Path().string());
        engine::Application::SetStreamingAssetsPath(shipped.Path().string());
    }

    TempFolder persistent;
    TempFolder shipped;
};

// Every entry logged on any thread while it lives.
class LogCapture {
public:
    LogCapture()
        : m_token(engine::Log::AddThreadedListener([this](const engine::LogEntry& entry) {
              // May run on whichever thread logs, so the list is touched only under the lock.
              std::lock_guard guard(m_lock);
              m_entries.push_back(entry);
          }))
    {
    }
    ~LogCapture() { engine::Log::RemoveThreadedListener(m_token); }
    // The listener holds this object's address, so a copy would receive no entries and would
    // remove the original's listener when destroyed.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Clear()
    {
        std::lock_guard guard(m_lock);
        m_entries.clear();
    }

    // Returns a copy, so callers loop over it without holding the lock and may log meanwhile.
    std::vector<engine::LogEntry> Entries() const
    {
        std::lock_guard guard(m_lock);
        return m_entries;
    }

    int Count(engine::LogType type, std::string_view message) const
    {
        int count = 0;
        for (const engine::LogEntry& entry : Entries())
            count += (entry.type == type && entry.message == message) ? 1 : 0;
        return count;
    }

    int Count(engine::LogType type) const
    {
        int count = 0;
        for (const engine::LogEntry& entry : Entries())
            count += entry.type == type ? 1 : 0;
        return count;
    }

    // The messages of one type, in the order logged.
    std::vector<std::string> Messages(engine::LogType type) const
    {
        std::vector<std::string> messages;
        for (const engine::LogEntry& entry : Entries()) {
            if (entry.type == type)
                messages.push_back(entry.message);
        }
        return messages;
    }

private:
    mutable std::mutex m_lock;
    std::vector<engine::LogEntry> m_entries;
    // Must stay the last member: members are built in this order, and the listener may use the
    // lock and the list as soon as it is registered.
    engine::LogListenerToken m_token;
};

inline constexpr float FRAME = 1.0f / 60.0f;

} // namespace CorvaneTest
