// The error log: warnings and worse kept in "error.log" under the persistent folder, the previous run's file as
// "last-error.log", both and the build information served over UDP (the log server), and the upload of either.
#pragma once

#include "core/host_service_manager.h"
#include "core/i_service.h"

#include "engine/log.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace Corvane::DebugUtil {

class ErrorLogFile;
class ErrorLogQueue;
class LogServer;
struct LogServerOptions;

// Initialize, Destroy, StartLogServer and Upload on the main thread. Logging threads only queue their entry (at
// most 10,000 wait; when more come the oldest are dropped and the file says how many); a writer thread of its own
// formats and appends them, every queued entry once and in order.
class ErrorLogToFile : public Common::IService {
public:
    ErrorLogToFile();
    // Destroy, when the registry did not.
    ~ErrorLogToFile() override;

    // The registered service, or null (with the registry's error log).
    static ErrorLogToFile* Get();

    int ServiceType() const override
    {
        return static_cast<int>(Common::HostServiceManager::ServiceType::ERROR_LOG_TO_FILE);
    }
    // Moves an existing "error.log" to "last-error.log" (replacing an older one), opens "error.log" for appending,
    // hooks the engine log's threaded listener and starts the writer thread. A rotation or an open that fails is
    // logged as a warning, into the log when it can be written; the writer runs either way.
    void Initialize() override;
    // Stops the log server, unhooks the listener, writes what is still queued and joins the writer.
    void Destroy() override;

    // Starts the log server's thread on its options' port; apart from Initialize because its options come from the
    // settings, which are read after this service registered. A port that cannot be had is logged as a warning and
    // no server runs. A second call, or one before Initialize, does nothing.
    void StartLogServer(const LogServerOptions& options);
    // The UDP port the log server listens on; 0 while it does not run.
    std::uint16_t LogServerPort() const;

    // Writes what is queued, then calls use("error.log" path) under the file's lock, so a copy or a read holds whole
    // entries only. Any thread; `use` must not log. Nothing before Initialize.
    void WithWholeLog(const std::function<void(const std::string& path)>& use);

    // Entries written to the file, and dropped because the queue was full, since Initialize.
    std::uint64_t EntriesWritten() const;
    std::uint64_t EntriesDropped() const;

    // Sends "error.log" (true) or "last-error.log" (false) through the file upload to the DEBUG LogUploadUrl
    // setting, with the fields device, os, version, other (GAME Mode) and whoami (DEBUG LogUploadWhoami, default
    // "velmorax"); "error.log" is copied with whole entries only while the service is registered. Any failure here
    // (no such file, no settings) is swallowed without a log line; the upload's own outcome is logged by the upload.
    static void Upload(bool currentLog);

private:
    // The text a log-server command answers: "error.log", "last-error.log", "git-stat"; empty otherwise and when
    // the file cannot be read.
    std::string Content(std::string_view command);
    // The failure's text, empty when the previous log was kept or there was none.
    std::string Rotate();
    void WriteThread();

    std::string m_errorLogPath;
    // Set only when a previous run's log was kept at start.
    std::optional<std::string> m_lastErrorLogPath;
    // Shared with the listener, which a logging thread may still be inside when it is unhooked.
    std::shared_ptr<ErrorLogQueue> m_queue;
    std::unique_ptr<ErrorLogFile> m_file;
    std::optional<engine::LogListenerToken> m_listener;
    std::thread m_writeThread;
    std::unique_ptr<LogServer> m_logServer;
};

} // namespace Corvane::DebugUtil
