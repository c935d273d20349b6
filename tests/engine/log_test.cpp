// The engine log: listeners on the logging thread and on the main thread, the stdout sink, exception entries.
#include "engine/engine.h"
#include "engine/log.h"

#include "tests/engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// What the main-thread listeners hear, the delivery under test here.
class MainThreadLog {
public:
    // The callback captures this, so the object has to stay where it was built, which is why
    // copying is deleted. entries is declared before m_token, so the vector already exists when
    // the listener that fills it is registered.
    MainThreadLog() : m_token(Log::AddMainThreadListener([this](const LogEntry& e) { entries.push_back(e); })) {}
    // Runs before the members are destroyed, so the listener is unhooked while entries can still
    // take a push.
    ~MainThreadLog() { Log::RemoveMainThreadListener(m_token); }
    MainThreadLog(const MainThreadLog&) = delete;
    MainThreadLog& operator=(const MainThreadLog&) = delete;

    std::vector<LogEntry> entries;

private:
    LogListenerToken m_token;
};

} // namespace

TEST(Log, WorkerEntryReachesMainThreadListenersInTheNextFramesPump)
{
    MainThreadLog capture;
    // A default-constructed id stands for no thread, so the later comparison also fails if the
    // listener is not called at all.
    std::thread::id heardOn;
    const LogListenerToken token = Log::AddMainThreadListener([&](const LogEntry&) { heardOn = std::this_thread::get_id(); });
    std::thread worker([] { Log::Error("from a worker"); });
    // The join makes sure the entry has been logged, so the emptiness check below tests the
    // queueing and does not race with the worker.
    worker.join();
    EXPECT_TRUE(capture.entries.empty()) << "not before the pump";

    // The frame's pump hands the queued entry to both listeners, on the thread that calls Step.
    Engine::Step(0.1f);

    ASSERT_EQ(capture.entries.size(), 1u);
    EXPECT_EQ(capture.entries[0].type, LogType::Error);
    EXPECT_EQ(capture.entries[0].message, "from a worker");
    EXPECT_EQ(heardOn, std::this_thread::get_id());
    // The listener holds a reference to the local heardOn, so it has to be gone before the test
    // returns.
    Log::RemoveMainThreadListener(token);
}

TEST(Log, MainThreadEntryIsDeliveredAtOnce)
{
    MainThreadLog capture;
    Log::Warning("now");
    // There is no Engine::Step between the call and this check: an entry logged on the main thread
    // is delivered inside the call itself.
    ASSERT_EQ(capture.entries.size(), 1u);
    EXPECT_EQ(capture.entries[0].type, LogType::Warning);
}

TEST(Log, ThreadedListenersHearEveryThreadOnThatThread)
{
    std::mutex mutex;
    std::vector<std::pair<std::string, std::thread::id>> heard;
    const LogListenerToken token = Log::AddThreadedListener([&](const LogEntry& entry) {
        // The listener runs on whichever thread logs, so pushes into the shared vector have to be
        // serialised.
        std::lock_guard lock(mutex);
        heard.emplace_back(entry.message, std::this_thread::get_id());
    });
    std::thread::id workerId;
    std::thread worker([&workerId] {
        workerId = std::this_thread::get_id();
        Log::Info("worker");
    });
    // Joining before the main thread logs fixes the order, "worker" at index 0 and "main" at index
    // 1. It also makes it sound to read workerId and heard without the lock.
    worker.join();
    Log::Info("main");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(std::string("worker"), workerId));
    EXPECT_EQ(heard[1], std::make_pair(std::string("main"), std::this_thread::get_id()));

    EXPECT_TRUE(Log::RemoveThreadedListener(token));
    // Removing the same token again reports false, and the entry logged next leaves the count at
    // 2.
    EXPECT_FALSE(Log::RemoveThreadedListener(token));
    Log::Info("unheard");
    EXPECT_EQ(heard.size(), 2u);
}

TEST(Log, ManyThreadsLoggingAtOnceLoseNothing)
{
    // Four threads run this listener at the same time, so the counter has to be atomic.
    std::atomic<int> heard{0};
    const LogListenerToken token = Log::AddThreadedListener([&heard](const LogEntry&) { ++heard; });
    MainThreadLog capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i)
                Log::Warning("burst");
        });
    for (std::thread& thread : threads)
        thread.join();
    // The threaded listener has counted every entry by the time the joins return, but the
    // main-thread copies wait for this pump. Both sides then expect 4 threads x 250 entries =
    // 1000.
    Engine::Step(0.1f);
    EXPECT_EQ(heard.load(), 1000);
    EXPECT_EQ(capture.entries.size(), 1000u);
    Log::RemoveThreadedListener(token);
}

TEST(Log, ListenerThatLogsOrThrowsDoesNotBreakTheLog)
{
    int depth = 0;
    // Logs again from inside a delivery. "outer" passes the test and logs "inner"; the nested call
    // sees another message and stops there. The depth counter would also stop a repeat if "outer"
    // came round again.
    const LogListenerToken reentrant = Log::AddThreadedListener([&depth](const LogEntry& entry) {
        if (entry.message == "outer" && depth++ == 0)
            Log::Info("inner");
    });
    // Throws for both entries, yet each must still reach the main-thread listener registered after
    // it.
    const LogListenerToken thrower =
        Log::AddThreadedListener([](const LogEntry&) { throw std::runtime_error("listener failed"); });
    MainThreadLog capture;
    Log::Info("outer");
    // "inner" comes first because it is logged, and fully delivered, while the threaded listeners
    // are still handling "outer".
    ASSERT_EQ(capture.entries.size(), 2u);
    EXPECT_EQ(capture.entries[0].message, "inner");
    EXPECT_EQ(capture.entries[1].message, "outer");
    Log::RemoveThreadedListener(reentrant);
    Log::RemoveThreadedListener(thrower);
}

TEST(Log, ListenerRemovedByAnEarlierOneIsNotCalledForThatEntry)
{
    // Function pointers let one body check both kinds of listener against the same rule.
    struct Case {
        const char* name;
        LogListenerToken (*add)(LogListener);
        bool (*remove)(LogListenerToken);
    };
    const std::vector<Case> cases = {{"threaded", &Log::AddThreadedListener, &Log::RemoveThreadedListener},
                                     {"main thread", &Log::AddMainThreadListener, &Log::RemoveMainThreadListener}};
    for (const Case& c : cases) {
        // The second listener's state goes with its removal, as an owner's would in its teardown.
        auto heard = std::make_unique<std::vector<std::string>>();
        // Has no real token until the second add returns. The first listener captures it by
        // reference, so it reads the value as it is when the entry arrives.
        LogListenerToken second = 0;
        const LogListenerToken first = c.add([&](const LogEntry&) {
            // After the first entry heard is null, so a further entry would neither remove nor
            // reset again.
            if (heard) {
                c.remove(second);
                heard.reset();
            }
        });
        // Dereferences heard without a check on purpose of the test: if the removed listener were
        // still called for this entry, it would go through a null pointer instead of passing
        // unnoticed.
        second = c.add([&heard](const LogEntry& entry) { heard->push_back(entry.message); });
        Log::Info("once");
        EXPECT_EQ(heard, nullptr) << c.name;
        c.remove(first);
    }
}

TEST(Log, ExceptionEntriesCarryWhatAndTheType)
{
    struct Case {
        std::exception_ptr exception;
        std::string message;
        std::string stackTrace;
    };
    // The thrown int 7 is no std::exception, so it offers neither what() nor a type to report; the
    // entry gets a fixed message and an empty trace.
    const std::vector<Case> cases = {
        {std::make_exception_ptr(std::out_of_range("index 3")), "index 3", "at std::out_of_range"},
        {std::make_exception_ptr(7), "Unknown exception", ""},
    };
    for (const Case& c : cases) {
        MainThreadLog capture;
        Log::Exception(c.exception);
        ASSERT_EQ(capture.entries.size(), 1u);
        EXPECT_EQ(capture.entries[0].type, LogType::Exception);
        EXPECT_EQ(capture.entries[0].message, c.message);
        EXPECT_EQ(capture.entries[0].stackTrace, c.stackTrace);
    }
}

// A layer above describes its own errors; the others keep the engine's description.
TEST(Log, TheExceptionDescriberTakesTheExceptionsItKnows)
{
    // Its what() holds the message and the traceback in one string, which the describer below
    // splits over two fields.
    struct ScriptError : std::runtime_error {
        ScriptError() : std::runtime_error("main.lua:3: boom\nstack traceback: ...") {}
    };
    // Returning true means the entry has been filled in; returning false leaves it to the engine's
    // own description.
    Log::SetExceptionDescriber([](const std::exception& exception, LogEntry& entry) {
        if (dynamic_cast<const ScriptError*>(&exception) == nullptr)
            return false;
        entry.message = "main.lua:3: boom";
        entry.stackTrace = "stack traceback: ...";
        return true;
    });
    MainThreadLog capture;
    Log::Exception(std::make_exception_ptr(ScriptError()));
    Log::Exception(std::runtime_error("plain"));
    // Clearing the describer brings the engine's description back, so the third entry carries the
    // whole what() string, newline included. It also keeps the describer from outliving this test.
    Log::SetExceptionDescriber(nullptr);
    Log::Exception(ScriptError());

    ASSERT_EQ(capture.entries.size(), 3u);
    EXPECT_EQ(capture.entries[0].type, LogType::Exception);
    EXPECT_EQ(capture.entries[0].message, "main.lua:3: boom");
    EXPECT_EQ(capture.entries[0].stackTrace, "stack traceback: ...");
    EXPECT_EQ(capture.entries[1].message, "plain");
    EXPECT_EQ(capture.entries[1].stackTrace, "at std::runtime_error");
    EXPECT_EQ(capture.entries[2].message, "main.lua:3: boom\nstack traceback: ...");
}

TEST(Log, StdoutSinkPrintsOneWholeLinePerEntry)
{
    struct Case {
        LogType type;
        std::string message;
        std::string printed;
    };
    const std::vector<Case> cases = {
        {LogType::Log, "hello", "[Log] hello\n"},
        {LogType::Warning, "two\nlines", "[Warning] two\nlines\n"},
        {LogType::Error, "e", "[Error] e\n"},
        {LogType::Assert, "a", "[Assert] a\n"},
        {LogType::Exception, "x", "[Exception] x\n"},
    };
    // The sink is a global switch. It is turned off again below, which also shows that a later
    // entry prints nothing.
    Log::SetStdoutSink(true);
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        Log::Write(c.type, c.message);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
    }
    // A stack trace goes on the lines under the entry's own.
    ::testing::internal::CaptureStdout();
    // The trace is passed without a final newline, and the sink adds one, so the next entry starts
    // on its own line.
    Log::Write(LogType::Exception, "failed", "stack traceback:\n\tmain.lua:3: in main chunk");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[Exception] failed\nstack traceback:\n\tmain.lua:3: in main chunk\n");
    Log::SetStdoutSink(false);
    ::testing::internal::CaptureStdout();
    Log::Info("quiet");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(Log, TypeNumbersAndNames)
{
    struct Case {
        LogType type;
        int number;
        std::string_view name;
    };
    // Pins the numeric values as well as the names, so reordering the enum fails here.
    const std::vector<Case> cases = {{LogType::Error, 0, "Error"},
                                     {LogType::Assert, 1, "Assert"},
                                     {LogType::Warning, 2, "Warning"},
                                     {LogType::Log, 3, "Log"},
                                     {LogType::Exception, 4, "Exception"}};
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.type), c.number);
        EXPECT_EQ(LogTypeName(c.type), c.name);
    }
}

// A service that a static destructor tears down at exit still unhooks its listener and logs: the log outlives it.
TEST(LogDeathTest, StaticsDestroyedAtExitStillUnhookAndLog)
{
    struct ExitTimeService {
        LogListenerToken token = 0;
        // Statics are destroyed in the reverse of the order they were made, so this body runs late
        // in std::exit, when objects made after the service have already gone.
        ~ExitTimeService()
        {
            const bool removed = Log::RemoveThreadedListener(token);
            Log::Warning("torn down at exit");
            std::fputs(removed ? "unhooked\n" : "not unhooked\n", stderr);
        }
    };
    // The child runs this test alone from the start, so the service below is made before the log's own state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so std::exit ends only the child and the exit code can be
    // checked from here.
    EXPECT_EXIT(
        {
            static ExitTimeService service;
            service.token = Log::AddThreadedListener([](const LogEntry&) {});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "unhooked");
}
