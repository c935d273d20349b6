// One Engine::Step over 10,000 behaviours against a plain loop making the same calls over the same objects.
#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int BEHAVIOURS = 10000;

class Ticker : public engine::Behaviour {
public:
    void Update() override { ++m_updates; }
    void LateUpdate() override { m_lateUpdates += m_updates; }

    std::uint64_t Total() const { return m_updates + m_lateUpdates; }

private:
    std::uint64_t m_updates = 0;
    std::uint64_t m_lateUpdates = 0;
};

// Built once and shared by both benchmarks, so both walk the very same objects in memory.
const std::vector<Ticker*>& Tickers()
{
    static const std::vector<Ticker*> tickers = [] {
        std::vector<Ticker*> made;
        made.reserve(BEHAVIOURS);
        for (int i = 0; i < BEHAVIOURS; ++i)
            made.push_back(engine::GameObject::Create("ticker")->AddComponent<Ticker>());
        engine::Engine::Step(1.0f / 60.0f); // every behaviour starts
        return made;
    }();
    return tickers;
}

void EngineStep(benchmark::State& state)
{
    const std::vector<Ticker*>& tickers = Tickers();
    for (auto _ : state)
        engine::Engine::Step(1.0f / 60.0f);
    benchmark::DoNotOptimize(tickers.front()->Total());
    state.SetItemsProcessed(state.iterations() * BEHAVIOURS);
}

void PlainLoop(benchmark::State& state)
{
    const std::vector<Ticker*>& tickers = Tickers();
    for (auto _ : state) {
        for (Ticker* ticker : tickers) {
            if (ticker->IsActiveAndEnabled())
                ticker->Update();
        }
        for (Ticker* ticker : tickers) {
            if (ticker->IsActiveAndEnabled())
                ticker->LateUpdate();
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(tickers.front()->Total());
    state.SetItemsProcessed(state.iterations() * BEHAVIOURS);
}

BENCHMARK(EngineStep);
BENCHMARK(PlainLoop);

// Prints the ratio of the two after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio() const
    {
        const auto step = m_nanoseconds.find("EngineStep");
        const auto plain = m_nanoseconds.find("PlainLoop");
        if (step == m_nanoseconds.end() || plain == m_nanoseconds.end() || plain->second <= 0.0)
            return;
        std::printf("Engine::Step per behaviour: %.2f ns, plain loop: %.2f ns, ratio %.2f (goal: at most 1.50)\n",
                    step->second / BEHAVIOURS, plain->second / BEHAVIOURS, step->second / plain->second);
    }

private:
    std::map<std::string, double> m_nanoseconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
