// The engine log: any thread may write; listeners hear it on the writing thread or on the main thread.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// The numbers are part of the contract: listeners compare and store them.
enum class LogType : std::uint8_t { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// "Error", "Assert", "Warning", "Log", "Exception".
std::string_view LogTypeName(LogType type);

struct LogEntry {
    LogType type = LogType::Log;
    std::string message;
    // For exceptions: "at " and the exception's type; otherwise empty.
    std::string stackTrace;
};

using LogListener = std::function<void(const LogEntry&)>;
using LogListenerToken = std::uint64_t;
// Fills the entry's message and stack trace for an exception type of a layer above the engine (a script error with
// its own traceback) and returns true; false leaves the exception to the engine's own description.
using ExceptionDescriber = bool (*)(const std::exception& exception, LogEntry& entry);

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Assert(std::string_view message);
    // The message is what(); the stack trace names the exception's dynamic type, unless the describer takes it.
    static void Exception(const std::exception& exception);
    // For catch (...): a std::exception is logged as above, anything else as "Unknown exception".
    static void Exception(std::exception_ptr exception);
    static void Write(LogType type, std::string message, std::string stackTrace = {});
    // One describer for the process; null removes it. Any thread.
    static void SetExceptionDescriber(ExceptionDescriber describer);

    // Called on the thread that logged, possibly several at once. A listener removed while another thread is in the
    // middle of calling it may still hear that one entry; otherwise a removed listener hears nothing more, even when
    // an earlier listener removes it during the same entry.
    static LogListenerToken AddThreadedListener(LogListener listener);
    static bool RemoveThreadedListener(LogListenerToken token);

    // Called on the main thread: at once for entries logged there, otherwise in the next frame's pump.
    static LogListenerToken AddMainThreadListener(LogListener listener);
    static bool RemoveMainThreadListener(LogListenerToken token);

    // Prints every entry to standard output as "[Type] message" (the message whole, line breaks included), followed
    // on the next lines by its stack trace when it has one.
    static void SetStdoutSink(bool enabled);
    static bool IsStdoutSinkEnabled();

    // The main thread is the one that started the process, or the one that booted the engine.
    static bool IsMainThread();
    static void SetMainThreadToCurrent();

    // Hands entries that other threads logged to the main-thread listeners. The frame's pump step calls it.
    static void DeliverMainThreadEntries();
};

// Runs f; anything it throws is logged at exception level instead of escaping.
template <typename F>
void Guarded(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}

} // namespace engine
