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

// The two callbacks as the frame loop reaches them: virtual calls through the base class. Called on a Ticker* the
// compiler would see the final overrider and inline it, which no frame loop can do.
struct Callbacks : engine::Behaviour {
    static constexpr void (engine::Behaviour::*UPDATE)() = &Callbacks::Update;
    static constexpr void (engine::Behaviour::*LATE_UPDATE)() = &Callbacks::LateUpdate;
};

// Built once and shared by both benchmarks, so both walk the very same objects in memory.
const std::vector<engine::Behaviour*>& Tickers()
{
    static const std::vector<engine::Behaviour*> tickers = [] {
        std::vector<engine::Behaviour*> made;
        made.reserve(BEHAVIOURS);
        for (int i = 0; i < BEHAVIOURS; ++i)
            made.push_back(engine::GameObject::Create("ticker")->AddComponent<Ticker>());
        engine::Engine::Step(1.0f / 60.0f); // every behaviour starts
        return made;
    }();
    return tickers;
}

std::uint64_t Total(const std::vector<engine::Behaviour*>& tickers)
{
    return static_cast<const Ticker*>(tickers.front())->Total();
}

void EngineStep(benchmark::State& state)
{
    const std::vector<engine::Behaviour*>& tickers = Tickers();
    for (auto _ : state)
        engine::Engine::Step(1.0f / 60.0f);
    benchmark::DoNotOptimize(Total(tickers));
    state.SetItemsProcessed(state.iterations() * BEHAVIOURS);
}

void PlainLoop(benchmark::State& state)
{
    const std::vector<engine::Behaviour*>& tickers = Tickers();
    for (auto _ : state) {
        for (engine::Behaviour* ticker : tickers) {
            if (ticker->IsActiveAndEnabled())
                (ticker->*Callbacks::UPDATE)();
        }
        for (engine::Behaviour* ticker : tickers) {
            if (ticker->IsActiveAndEnabled())
                (ticker->*Callbacks::LATE_UPDATE)();
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(Total(tickers));
    state.SetItemsProcessed(state.iterations() * BEHAVIOURS);
}

BENCHMARK(EngineStep);
BENCHMARK(PlainLoop);

// Prints the ratio of the two after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the output mostly ends up in logs, where colour codes are noise.
    RatioReporter() : ConsoleReporter(OO_None) {}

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
