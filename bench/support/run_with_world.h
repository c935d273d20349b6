// The main of a benchmark program whose cases share one world (a game folder, a registry): made once the library
// has read its flags, torn down before main returns, while the engine's own state is still there.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

namespace bench {

template <class World>
int RunWithWorld(int argc, char** argv, std::unique_ptr<World>& world)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    world = std::make_unique<World>();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world.reset();
    return 0;
}

} // namespace bench
