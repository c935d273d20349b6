// The engine log: listener sets that any thread may reach, the main-thread queue and the standard-output sink.
#include "engine/log.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>

namespace engine {

namespace {

// Copy-on-write: writers swap in a new list under the lock, loggers call a snapshot without holding it, so a
// listener may log (or add listeners) without deadlock. A removed listener is marked too, so a snapshot taken before
// its removal does not call it afterwards (its owner may be gone by then).
class ListenerSet {
public:
    // Builds the new list from a copy of the current one. Only the pointers are copied, so old and
    // new lists share the same Entry objects, and a snapshot already being walked stays unchanged
    // and does not see the new listener.
    LogListenerToken Add(LogListener listener)
    {
        std::lock_guard lock(m_mutex);
        auto next = std::make_shared<Entries>(*m_entries);
        const LogListenerToken token = m_nextToken++;
        next->push_back(std::make_shared<Entry>(token, std::move(listener)));
        m_entries = std::move(next);
        return token;
    }

    // Returns whether the token was found, so a second removal of the same token gives false. An
    // unknown token still swaps in a copy, which holds the same entries.
    bool Remove(LogListenerToken token)
    {
        std::lock_guard lock(m_mutex);
        auto next = std::make_shared<Entries>(*m_entries);
        const auto removed = std::erase_if(*next, [token](const std::shared_ptr<Entry>& entry) {
            if (entry->token != token)
                return false;
            entry->removed = true;
            return true;
        });
        m_entries = std::move(next);
        return removed > 0;
    }

    void Notify(const LogEntry& entry) const
    {
        std::shared_ptr<const Entries> snapshot;
        {
            // The lock covers just the pointer copy. The snapshot then keeps the list and its
            // callbacks alive until the loop ends, even if they are removed meanwhile.
            std::lock_guard lock(m_mutex);
            snapshot = m_entries;
        }
        for (const std::shared_ptr<Entry>& listener : *snapshot) {
            if (listener->removed)
                continue;
            // Each call has its own try block, so one failing listener does not keep the later
            // ones from hearing the entry.
            try {
                listener->callback(entry);
            } catch (...) {
                // Logging the failure could fail the same way again; standard error is the last resort.
                std::fputs("engine log: a listener threw an exception\n", stderr);
            }
        }
    }

private:
    // Held through shared_ptr because the atomic flag makes it non-copyable, and because setting
    // the flag has to reach the older lists that point to the same object.
    struct Entry {
        LogListenerToken token;
        LogListener callback;
        std::atomic<bool> removed{false};
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;

    mutable std::mutex m_mutex;
    std::shared_ptr<const Entries> m_entries = std::make_shared<Entries>();
    // Counting starts at 1, so a caller may keep 0 for "not registered": removing it matches
    // nothing.
    LogListenerToken m_nextToken = 1;
};

// Each mutex guards one thing: the queue, or the writes to standard output. The listener sets lock
// themselves. Neither mutex here is held while a listener runs, so listeners may log.
struct LogState {
    ListenerSet threaded;
    ListenerSet mainThread;
    std::mutex queueMutex;
    std::vector<LogEntry> queue;
    std::mutex stdoutMutex;
    std::atomic<bool> stdoutSink{false};
};

// Never destroyed: services torn down by static destructors at exit still log and unhook their listeners.
LogState& State()
{
    static LogState* const state = new LogState;
    return *state;
}

std::atomic<ExceptionDescriber> g_exceptionDescriber{nullptr};

// Set during static initialisation, which runs on the thread that starts the process.
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};

std::string Demangle(const char* name)
{
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. When it
    // fails, the raw type name is returned instead.
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

} // namespace

std::string_view LogTypeName(LogType type)
{
    switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
    }
    // Reached only by a value outside the enumeration, such as a cast integer.
    return "Unknown";
}

void Log::Info(std::string_view message) { Write(LogType::Log, std::string(message)); }
void Log::Warning(std::string_view message) { Write(LogType::Warning, std::string(message)); }
void Log::Error(std::string_view message) { Write(LogType::Error, std::string(message)); }
void Log::Assert(std::string_view message) { Write(LogType::Assert, std::string(message)); }

void Log::Exception(const std::exception& exception)
{
    // Loaded once into a local, so a describer replaced by another thread between the test and the
    // call cannot turn into a null call. If it returns false, whatever it put in the entry is
    // dropped and the description below is used.
    if (const ExceptionDescriber describer = g_exceptionDescriber.load()) {
        LogEntry entry{LogType::Exception, {}, {}};
        if (describer(exception, entry)) {
            Write(LogType::Exception, std::move(entry.message), std::move(entry.stackTrace));
            return;
        }
    }
    // typeid on a reference to a polymorphic type gives the dynamic type: a
    // std::runtime_error("x") passed as std::exception logs "x" with the trace "at
    // std::runtime_error".
    Write(LogType::Exception, exception.what(), "at " + Demangle(typeid(exception).name()));
}

void Log::SetExceptionDescriber(ExceptionDescriber describer) { g_exceptionDescriber.store(describer); }

void Log::Exception(std::exception_ptr exception)
{
    if (!exception)
        return;
    // An exception_ptr can't be inspected directly, so it is rethrown here. Catching by reference
    // keeps the dynamic type for the overload above.
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        Exception(e);
    } catch (...) {
        Write(LogType::Exception, "Unknown exception");
    }
}

// The order is standard output, threaded listeners, then main-thread listeners. The queue comes
// last because it moves the entry away. An entry written on the main thread is delivered at once,
// so it can overtake entries that other threads queued earlier.
void Log::Write(LogType type, std::string message, std::string stackTrace)
{
    LogState& state = State();
    LogEntry entry{type, std::move(message), std::move(stackTrace)};
    if (state.stdoutSink.load(std::memory_order_relaxed)) {
        // The text is built before locking, so the lock lasts for the write and flush alone and
        // keeps lines from different threads from mixing.
        const std::string line = entry.stackTrace.empty()
            ? fmt::format("[{0}] {1}\n", LogTypeName(type), entry.message)
            : fmt::format("[{0}] {1}\n{2}\n", LogTypeName(type), entry.message, entry.stackTrace);
        std::lock_guard lock(state.stdoutMutex);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    state.threaded.Notify(entry);
    if (IsMainThread()) {
        state.mainThread.Notify(entry);
    } else {
        std::lock_guard lock(state.queueMutex);
        state.queue.push_back(std::move(entry));
    }
}

LogListenerToken Log::AddThreadedListener(LogListener listener) { return State().threaded.Add(std::move(listener)); }
bool Log::RemoveThreadedListener(LogListenerToken token) { return State().threaded.Remove(token); }
LogListenerToken Log::AddMainThreadListener(LogListener listener) { return State().mainThread.Add(std::move(listener)); }
bool Log::RemoveMainThreadListener(LogListenerToken token) { return State().mainThread.Remove(token); }

void Log::SetStdoutSink(bool enabled) { State().stdoutSink.store(enabled); }
bool Log::IsStdoutSinkEnabled() { return State().stdoutSink.load(); }

bool Log::IsMainThread() { return std::this_thread::get_id() == g_mainThread.load(); }
void Log::SetMainThreadToCurrent() { g_mainThread.store(std::this_thread::get_id()); }

// Must run on the main thread, since the listeners are called on whichever thread calls this.
// Entries go out in the order they were queued.
void Log::DeliverMainThreadEntries()
{
    LogState& state = State();
    std::vector<LogEntry> entries;
    {
        std::lock_guard lock(state.queueMutex);
        // The swap empties the queue in one step and lets the lock go before any listener runs.
        // Entries queued during delivery wait for the next call.
        entries.swap(state.queue);
    }
    for (const LogEntry& entry : entries)
        state.mainThread.Notify(entry);
}

} // namespace engine
