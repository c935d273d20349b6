// Building a deep chain by re-parenting each new object under the last one, keeping world placement, against
// creating each object under the last one directly. Both should grow linearly with the depth.
#include "engine/game_object.h"
#include "engine/transform.h"

#include <benchmark/benchmark.h>

namespace {

void ReparentedChain(benchmark::State& state)
{
    const auto depth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::GameObject* root = engine::GameObject::Create("root");
        engine::Transform* leaf = root->GetTransform();
        for (int i = 1; i < depth; ++i) {
            engine::Transform* next = engine::GameObject::Create("level")->GetTransform();
            next->SetLocalPosition({1, 0, 0});
            next->SetParent(leaf, true);
            leaf = next;
        }
        benchmark::DoNotOptimize(leaf->GetPosition());
        state.PauseTiming();
        engine::Object::DestroyImmediate(root);
        state.ResumeTiming();
    }
    state.SetComplexityN(depth);
}

void CreatedChain(benchmark::State& state)
{
    const auto depth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::GameObject* root = engine::GameObject::Create("root");
        engine::Transform* leaf = root->GetTransform();
        for (int i = 1; i < depth; ++i) {
            leaf = engine::GameObject::Create("level", leaf)->GetTransform();
            leaf->SetLocalPosition({1, 0, 0});
        }
        benchmark::DoNotOptimize(leaf->GetPosition());
        state.PauseTiming();
        engine::Object::DestroyImmediate(root);
        state.ResumeTiming();
    }
    state.SetComplexityN(depth);
}

BENCHMARK(ReparentedChain)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity();
BENCHMARK(CreatedChain)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity();

} // namespace

BENCHMARK_MAIN();
