// The error log's costs beside their baselines: entries per second from four logging threads through the error log
// (queued, formatted and written by its writer) against the same lines formatted and written to a file directly
// under a lock; and the cost of one Log::Warning on the calling thread with the error log on against off.
#include "diagnostics/error_log_line.h"
#include "diagnostics/error_log_to_file.h"

#include "engine/application.h"
#include "engine/log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Corvane::DebugUtil::ErrorLogToFile;

constexpr int PRODUCERS = 4;
constexpr const char* MESSAGE = "The shop's price table has no row for item 1042; the default price is used.";

// The persistent folder of every case; emptied at the end.
struct Folder {
    Folder()
    {
        fs::create_directories(path);
        engine::Application::SetPersistentDataPath(path.string());
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }

    const fs::path path = fs::temp_directory_path() / ("corvane-error-log-bench-" + std::to_string(::getpid()));
};

Folder& TheFolder()
{
    static Folder folder;
    return folder;
}

template <class Produce>
void RunProducers(int entriesEach, Produce produce)
{
    std::vector<std::thread> producers;
    for (int p = 0; p < PRODUCERS; ++p) {
        producers.emplace_back([&] {
            for (int n = 0; n < entriesEach; ++n)
                produce();
        });
    }
    for (std::thread& producer : producers)
        producer.join();
}

// Until Destroy has written everything that was queued.
void BM_FourThreadsThroughTheErrorLog(benchmark::State& state)
{
    TheFolder();
    const int entriesEach = static_cast<int>(state.range(0));
    double written = 0;
    double dropped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ErrorLogToFile errorLog;
        errorLog.Initialize();
        state.ResumeTiming();

        RunProducers(entriesEach, [] { engine::Log::Warning(MESSAGE); });
        errorLog.Destroy();

        state.PauseTiming();
        written += static_cast<double>(errorLog.EntriesWritten());
        dropped += static_cast<double>(errorLog.EntriesDropped());
        // The engine keeps other threads' entries for the main thread's listeners until the next frame's pump.
        engine::Log::DeliverMainThreadEntries();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * PRODUCERS * entriesEach);
    state.counters["written"] = benchmark::Counter(written, benchmark::Counter::kAvgIterations);
    state.counters["dropped"] = benchmark::Counter(dropped, benchmark::Counter::kAvgIterations);
}

// The baseline: each thread formats the line and writes it to the one file under a lock; closed at the end.
void BM_FourThreadsWritingTheFileDirectly(benchmark::State& state)
{
    const fs::path path = TheFolder().path / "direct.log";
    const int entriesEach = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        std::mutex lock;
        RunProducers(entriesEach, [&] {
            std::string line;
            Corvane::DebugUtil::AppendErrorLogLine(
                line, {engine::LogType::Warning, MESSAGE, {}, std::chrono::system_clock::now()});
            std::lock_guard guard(lock);
            std::fwrite(line.data(), 1, line.size(), file);
        });
        std::fclose(file);
    }
    state.SetItemsProcessed(state.iterations() * PRODUCERS * entriesEach);
    state.counters["written"] = benchmark::Counter(PRODUCERS * static_cast<double>(entriesEach));
}

// On the main thread, as most of the game's warnings are; the writer drains meanwhile.
void BM_OneWarningOnTheCallingThread(benchmark::State& state)
{
    TheFolder();
    const bool errorLogOn = state.range(0) != 0;
    ErrorLogToFile errorLog;
    if (errorLogOn)
        errorLog.Initialize();
    for (auto _ : state)
        engine::Log::Warning(MESSAGE);
    errorLog.Destroy();
    state.SetLabel(errorLogOn ? "error log on" : "error log off");
    state.counters["dropped"] = benchmark::Counter(static_cast<double>(errorLog.EntriesDropped()));
}

BENCHMARK(BM_FourThreadsThroughTheErrorLog)->Arg(25000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FourThreadsWritingTheFileDirectly)->Arg(25000)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count: a second of warnings would fill the disk with hundreds of megabytes.
BENCHMARK(BM_OneWarningOnTheCallingThread)->Arg(0)->Arg(1)->Iterations(200000);

} // namespace

BENCHMARK_MAIN();
