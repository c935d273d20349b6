// The error log service: rotation at start, the threaded listener that queues entries, the writer thread, and the
// contents the log server answers with.
#include "diagnostics/error_log_to_file.h"

#include "asset/file_loader.h"
#include "diagnostics/error_log_file.h"
#include "diagnostics/error_log_queue.h"
#include "diagnostics/log_server.h"

#include "engine/application.h"

#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Corvane::DebugUtil {

namespace fs = std::filesystem;

namespace {

// This name and the next serve twice: as file names under the persistent folder and as the
// commands Content compares against. Changing one changes both.
constexpr const char* ERROR_LOG = "error.log";
constexpr const char* LAST_ERROR_LOG = "last-error.log";
constexpr const char* BUILD_INFO = "BuildInfo.txt";

// On whatever thread logged: no formatting here, only the copy and the time.
void HandleLogThreaded(ErrorLogQueue& queue, const engine::LogEntry& entry)
{
    // Types the log does not keep are turned away before their strings are copied.
    if (!IsErrorLogType(entry.type))
        return;
    // A warning's stack trace is left out here because AppendErrorLogLine would not write it.
    queue.Push(PendingLogEntry{entry.type, entry.message,
                               entry.type == engine::LogType::Warning ? std::string() : entry.stackTrace,
                               std::chrono::system_clock::now()});
}

std::string ReadAll(std::istream& stream)
{
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // filesystem_error derives from std::exception, so Content turns it into an empty answer.
    if (!file)
        throw fs::filesystem_error("Cannot open the file", fs::path(path), std::make_error_code(std::errc::io_error));
    return ReadAll(file);
}

std::string PersistentFile(const char* name)
{
    return engine::Application::GetPersistentDataPath() + "/" + name;
}

} // namespace

ErrorLogToFile::ErrorLogToFile() = default;

ErrorLogToFile::~ErrorLogToFile() { Destroy(); }

ErrorLogToFile* ErrorLogToFile::Get()
{
    return Common::HostServiceManager::Get<ErrorLogToFile>(Common::HostServiceManager::ServiceType::ERROR_LOG_TO_FILE);
}

void ErrorLogToFile::Initialize()
{
    m_errorLogPath = PersistentFile(ERROR_LOG);
    // Rotation comes before the file is opened: a descriptor opened earlier would follow the
    // renamed file and append this run's entries to the previous log.
    const std::string rotationFailure = Rotate();
    m_file = std::make_unique<ErrorLogFile>(m_errorLogPath);
    const std::string openFailure = m_file->Open();
    m_queue = std::make_shared<ErrorLogQueue>();
    // The listener holds its own share of the queue and does not touch this object, so a call
    // still running after it is unhooked has a live queue to push to.
    m_listener = engine::Log::AddThreadedListener(
        [queue = m_queue](const engine::LogEntry& entry) { HandleLogThreaded(*queue, entry); });
    // The thread starts after m_file and m_queue are set, since WriteThread uses both without
    // checking.
    m_writeThread = std::thread(&ErrorLogToFile::WriteThread, this);
    // Logged once the writer runs, so the log itself says why it did not start clean.
    if (!rotationFailure.empty())
        engine::Log::Warning(rotationFailure);
    if (!openFailure.empty())
        engine::Log::Warning(fmt::format("The error log {0}; it tries again with the next entry.", openFailure));
}

std::string ErrorLogToFile::Rotate()
{
    std::error_code error;
    // If the check itself fails, exists returns false and the run goes on as if there were no
    // previous log.
    if (!fs::exists(m_errorLogPath, error))
        return {};
    const std::string last = PersistentFile(LAST_ERROR_LOG);
    // Removing a file that is not there sets no error. If the removal does fail, the rename is
    // skipped and the removal's error is the one reported.
    fs::remove(last, error);
    if (!error)
        fs::rename(m_errorLogPath, last, error);
    if (error) {
        return fmt::format("The previous error log could not be kept as {0} ({1}); this run's entries follow it in "
                           "{2}.",
                           last, error.message(), m_errorLogPath);
    }
    // Set only after the rename succeeded, so an older file left by a failed rotation is not
    // served as the previous run's log.
    m_lastErrorLogPath = last;
    return {};
}

void ErrorLogToFile::WriteThread()
{
    // The wait stays true after Close while entries remain, so the thread drains the queue before
    // it ends.
    while (m_queue->WaitForEntries())
        m_file->WritePending(*m_queue);
}

void ErrorLogToFile::Destroy()
{
    // The order matters: the server goes first because its handler uses the file and queue, then
    // the source of entries, then the queue is closed to let the writer finish, and last comes the
    // join. Each step tolerates being repeated, so the destructor may call this after the registry
    // has.
    m_logServer.reset();
    if (m_listener) {
        engine::Log::RemoveThreadedListener(*m_listener);
        m_listener.reset();
    }
    if (m_queue)
        m_queue->Close();
    if (m_writeThread.joinable())
        m_writeThread.join();
}

void ErrorLogToFile::StartLogServer(const LogServerOptions& options)
{
    if (!m_queue || m_logServer)
        return;
    try {
        // If the constructor throws, m_logServer stays null: LogServerPort gives 0 and a later
        // call may try again.
        m_logServer = std::make_unique<LogServer>(options, [this](std::string_view command) { return Content(command); });
    } catch (const std::system_error& failure) {
        engine::Log::Warning(
            fmt::format("The log server cannot listen on UDP port {0}: {1}", options.port, failure.code().message()));
    }
}

std::uint16_t ErrorLogToFile::LogServerPort() const { return m_logServer ? m_logServer->Port() : 0; }

void ErrorLogToFile::WithWholeLog(const std::function<void(const std::string& path)>& use)
{
    if (m_file)
        m_file->WithWholeFile(*m_queue, use);
}

std::uint64_t ErrorLogToFile::EntriesWritten() const { return m_file ? m_file->Written() : 0; }

std::uint64_t ErrorLogToFile::EntriesDropped() const { return m_queue ? m_queue->DroppedTotal() : 0; }

std::string ErrorLogToFile::Content(std::string_view command)
{
    try {
        if (command == ERROR_LOG) {
            std::string text;
            // The read happens under the file's lock after the queue is written out, so the answer
            // includes entries logged just before the request. If ReadFile throws, the lock is
            // released on the way out.
            m_file->WithWholeFile(*m_queue, [&text](const std::string& path) { text = ReadFile(path); });
            return text;
        }
        // No lock is needed here: after rotation the writer appends only to the current log.
        if (command == LAST_ERROR_LOG)
            return m_lastErrorLogPath ? ReadFile(*m_lastErrorLogPath) : std::string();
        if (command == "git-stat")
            return ReadAll(*Asset::FileLoader::LoadFileSync(BUILD_INFO, true));
    } catch (const std::exception&) {
        // A file that is not there (no previous run, no build information) is answered as no content.
    }
    return {};
}

} // namespace Corvane::DebugUtil
