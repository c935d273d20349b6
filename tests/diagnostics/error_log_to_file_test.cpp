// The error log's file side with its real writer thread: rotation, what each entry type writes, order and
// completeness under several logging threads, the bounded queue, the teardown, and failures of the file.
#include "tests/diagnostics/error_log_test_support.h"

#include "engine/log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace CorvaneTest;
using engine::Log;
using engine::LogType;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(ErrorLogTest, EachStartKeepsThePreviousRunsLogAsTheLastOne)
{
    struct Case {
        const char* name;
        const char* errorLog;     // before the start; null: none
        const char* lastErrorLog; // before the start; null: none
        const char* expectedLast; // after the start; null: none
    };
    const Case cases[] = {
        {"first run", nullptr, nullptr, nullptr},
        {"second run", "run 1\n", nullptr, "run 1\n"},
        {"third run", "run 2\n", "run 1\n", "run 2\n"},
        {"a last log without a newer one stays", nullptr, "run 1\n", "run 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolders run;
        if (c.errorLog)
            run.persistent.Write("error.log", c.errorLog);
        if (c.lastErrorLog)
            run.persistent.Write("last-error.log", c.lastErrorLog);

        Corvane::DebugUtil::ErrorLogToFile errorLog;
        errorLog.Initialize();

        EXPECT_TRUE(run.persistent.Exists("error.log"));
        EXPECT_EQ(run.persistent.Read("error.log"), "");
        ASSERT_EQ(run.persistent.Exists("last-error.log"), c.expectedLast != nullptr);
        if (c.expectedLast) {
            EXPECT_EQ(run.persistent.Read("last-error.log"), c.expectedLast);
        }
        errorLog.Destroy();
    }
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ErrorLogTest, EachTypeIsWrittenInItsFormInfoNotAtAll)
{
    // Local time, not the system clock's UTC: five and a half hours east of it.
    setenv("TZ", "IST-5:30", 1);
    tzset();
    Start();
    const std::time_t before = std::time(nullptr);

    Log::Info("plain info");
    Log::Write(LogType::Warning, "low disk", "a warning's trace is not written");
    Log::Write(LogType::Error, "lost connection", "at Reconnect\nat Update\n");
    Log::Write(LogType::Assert, "bad state", "at Check");
    Log::Write(LogType::Exception, "NullReference", "at Lua chunk:3");
    Log::Write(LogType::Error, "no trace");
    Log::Write(LogType::Warning, "two\nlines");
    Log::Write(static_cast<LogType>(9), "beyond the five types", "at Nowhere");
    Stop();
    const std::time_t after = std::time(nullptr);

    EXPECT_EQ(Unstamped(ErrorLog()), "[stamp] [WARNING]: low disk\n"
                                     "[stamp] [ERROR]: lost connection\n"
                                     "at Reconnect\nat Update\n"
                                     "[stamp] [ASSERT]: bad state\n"
                                     "at Check\n"
                                     "[stamp] [EXCEPTION]: NullReference\n"
                                     "at Lua chunk:3\n"
                                     "[stamp] [ERROR]: no trace\n"
                                     "[stamp] [WARNING]: two\nlines\n");
    std::smatch stamp;
    const std::string text = ErrorLog();
    ASSERT_TRUE(std::regex_search(text, stamp, std::regex(R"(^\[(\d\d)/(\d\d)/(\d{4}) (\d\d):(\d\d):(\d\d)\.\d{3}\])")));
    std::tm local{};
    local.tm_mon = std::stoi(stamp[1]) - 1;
    local.tm_mday = std::stoi(stamp[2]);
    local.tm_year = std::stoi(stamp[3]) - 1900;
    local.tm_hour = std::stoi(stamp[4]);
    local.tm_min = std::stoi(stamp[5]);
    local.tm_sec = std::stoi(stamp[6]);
    local.tm_isdst = -1;
    const std::time_t stamped = std::mktime(&local);
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
}

TEST_F(ErrorLogTest, EveryEntryOfSeveralThreadsIsWrittenOnceInTheOrderOfEachThread)
{
    constexpr int THREADS = 4;
    constexpr int ENTRIES = 2000; // all of them fit the queue even if the writer never got a turn
    Start();
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t] {
            for (int n = 0; n < ENTRIES; ++n)
                Log::Warning("thread " + std::to_string(t) + " entry " + std::to_string(n));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    Stop();

    std::vector<int> next(THREADS, 0);
    const std::regex entry(R"(\[WARNING\]: thread (\d) entry (\d+)$)");
    for (const std::string& line : Lines(ErrorLog())) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(line, match, entry)) << line;
        const int thread = std::stoi(match[1]);
        ASSERT_EQ(std::stoi(match[2]), next[thread]) << "thread " << thread;
        ++next[thread];
    }
    EXPECT_EQ(next, std::vector<int>(THREADS, ENTRIES));
    EXPECT_EQ(service->EntriesWritten(), static_cast<std::uint64_t>(THREADS * ENTRIES));
    EXPECT_EQ(service->EntriesDropped(), 0u);
}

TEST_F(ErrorLogTest, AFullQueueDropsItsOldestAndTheFileSaysHowMany)
{
    Start();
    // Entries logged while the file is held pile up in the queue: the writer waits for the lock.
    service->WithWholeLog([](const std::string&) {
        for (int n = 0; n < 10005; ++n)
            Log::Warning("entry " + std::to_string(n));
    });
    Stop();

    const std::vector<std::string> lines = Lines(Unstamped(ErrorLog()));
    ASSERT_EQ(lines.size(), 10001u);
    EXPECT_EQ(lines[0], "[stamp] [WARNING]: 5 log entries dropped");
    EXPECT_EQ(lines[1], "[stamp] [WARNING]: entry 5");
    EXPECT_EQ(lines.back(), "[stamp] [WARNING]: entry 10004");
    EXPECT_EQ(service->EntriesDropped(), 5u);
    EXPECT_EQ(service->EntriesWritten(), 10000u);
}

TEST_F(ErrorLogTest, EntriesStillQueuedAtTheTeardownAreWritten)
{
    Start();
    for (int n = 0; n < 1000; ++n)
        Log::Error("entry " + std::to_string(n));
    Stop();
    // Logged after the teardown: not written, and nothing waits for it.
    Log::Error("too late");

    const std::vector<std::string> lines = Lines(Unstamped(ErrorLog()));
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.front(), "[stamp] [ERROR]: entry 0");
    EXPECT_EQ(lines.back(), "[stamp] [ERROR]: entry 999");
}

TEST_F(ErrorLogTest, AFailedRotationIsReportedAndTheRunAppendsToTheOldLog)
{
    // Written from the start instead of appended, the new entries would overwrite these lines.
    folders.persistent.Write("error.log", "the run before, line 1\nthe run before, line 2\n");
    // A folder that is not empty cannot make room for the previous log.
    folders.persistent.Write("last-error.log/keep", "x");

    Start();
    Log::Warning("this run");
    Stop();

    EXPECT_EQ(log.CountContaining(LogType::Warning, "The previous error log could not be kept as"), 1);
    const std::vector<std::string> lines = Lines(Unstamped(ErrorLog()));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "the run before, line 1");
    EXPECT_EQ(lines[1], "the run before, line 2");
    EXPECT_TRUE(lines[2].starts_with("[stamp] [WARNING]: The previous error log could not be kept as")) << lines[2];
    EXPECT_EQ(lines[3], "[stamp] [WARNING]: this run");
}

TEST_F(ErrorLogTest, AFailingWriteDropsItsBatchReportsOnceOnStandardErrorAndTheFileIsReopened)
{
    Start();
    // The next write reopens the file by its path, which now leads to a device that takes no bytes.
    fs::remove(folders.persistent.Path() / "error.log");
    fs::create_symlink("/dev/full", folders.persistent.Path() / "error.log");
    const auto writePending = [this] { service->WithWholeLog([](const std::string&) {}); };
    writePending();
    log.Clear();
    testing::internal::CaptureStderr();

    Log::Warning("lost 1");
    writePending();
    Log::Warning("lost 2");
    writePending();
    fs::remove(folders.persistent.Path() / "error.log");
    Log::Warning("kept");
    Stop();
    const std::string stderrText = testing::internal::GetCapturedStderr();

    EXPECT_EQ(Unstamped(ErrorLog()), "[stamp] [WARNING]: kept\n");
    EXPECT_EQ(Lines(stderrText).size(), 1u) << stderrText;
    EXPECT_NE(stderrText.find("error log: cannot write"), std::string::npos) << stderrText;
    // Only the test's own three entries: the failure never went through the engine log.
    EXPECT_EQ(log.Entries().size(), 3u);
}

} // namespace
