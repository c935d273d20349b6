// Building a deep chain by re-parenting each new object under the last one, keeping world placement, against
// creating each object under the last one directly. Both should grow linearly with the depth.
#include "engine/game_object.h"
#include "engine/transform.h"

#include <benchmark/benchmark.h>

namespace {

// Builds a chain of the benchmark's depth with `attach(leaf)`, which returns the new leaf under `leaf`.
template <typename Attach>
void Chain(benchmark::State& state, Attach attach)
{
    const auto depth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::GameObject* root = engine::GameObject::Create("root");
        engine::Transform* leaf = root->GetTransform();
        for (int i = 1; i < depth; ++i)
            leaf = attach(leaf);
        benchmark::DoNotOptimize(leaf->GetPosition());
        state.PauseTiming();
        engine::Object::DestroyImmediate(root);
        state.ResumeTiming();
    }
    state.SetComplexityN(depth);
}

void ReparentedChain(benchmark::State& state)
{
    Chain(state, [](engine::Transform* leaf) {
        engine::Transform* next = engine::GameObject::Create("level")->GetTransform();
        next->SetLocalPosition({1, 0, 0});
        next->SetParent(leaf, true);
        return next;
    });
}

void CreatedChain(benchmark::State& state)
{
    Chain(state, [](engine::Transform* leaf) {
        engine::Transform* next = engine::GameObject::Create("level", leaf)->GetTransform();
        next->SetLocalPosition({1, 0, 0});
        return next;
    });
}

BENCHMARK(ReparentedChain)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity();
BENCHMARK(CreatedChain)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity();

} // namespace

BENCHMARK_MAIN();
