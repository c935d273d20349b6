// The asset cache's hot paths against their baselines: a blocking load of a cached key against a hash-map lookup
// of that key, the per-frame sweep step over small and large caches, and a 50-object template instantiated fresh
// against taken from its pool.
#include "asset/asset_service.h"

#include "core/host_service_manager.h"
#include "core/stat_service.h"

#include "engine/application.h"
#include "engine/catalog/catalog.h"
#include "engine/assets/text_asset.h"
#include "engine/engine.h"
#include "engine/game_object.h"

#include "bench/support/run_with_world.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Corvane::Asset::AssetReference;
using Corvane::Asset::AssetService;
using Corvane::Common::HostServiceManager;

constexpr int LARGE_CACHE = 100000;
constexpr int TEMPLATE_OBJECTS = 50;

void WriteFile(const fs::path& path, const std::string& contents)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

// A 50-object template: a root and 49 children, optionally with the pool marker.
std::string TemplateDocument(bool pooled)
{
    std::string children;
    for (int i = 1; i < TEMPLATE_OBJECTS; ++i)
        children += (i > 1 ? ", " : "") + std::string(R"({"name": "Part)") + std::to_string(i) + R"("})";
    const std::string components = pooled ? R"([{"type": "PoolCacheGO", "fields": {"maxCount": 4}}])" : "[]";
    return R"({"name": "Effect", "components": )" + components + R"(, "children": [)" + children + "]}";
}

// One game folder and one registry for the whole run; the folder is removed at exit.
class World {
public:
    World() : m_root(fs::temp_directory_path() / ("corvane-bench-" + std::to_string(std::random_device{}())))
    {
        for (int i = 0; i < LARGE_CACHE; ++i)
            WriteFile(m_root / "Assets/Res/Text" / (std::to_string(i) + ".txt"), "x");
        WriteFile(m_root / "Assets/Res/Fresh.template", TemplateDocument(false));
        WriteFile(m_root / "Assets/Res/Pooled.template", TemplateDocument(true));
        fs::create_directories(m_root / "persistent");
        engine::Application::SetPersistentDataPath((m_root / "persistent").string());
        engine::Application::SetStreamingAssetsPath(m_root.string());
        engine::Catalog::Open(m_root.string());
        HostServiceManager::Initialize();
        HostServiceManager::Register(std::make_shared<Corvane::Common::StatService>());
        HostServiceManager::Register(std::make_shared<AssetService>());
    }
    // Inside main: the engine's own state must still be there for the teardown.
    ~World()
    {
        m_held.clear();
        engine::Engine::Shutdown(); // raises Quitting, which tears the registry down
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // Keeps `count` text assets cached and counted, so every sweep step keeps the entry it looks at.
    void HoldTexts(int count)
    {
        for (int i = static_cast<int>(m_held.size()); i < count; ++i)
            m_held.push_back(AssetService::Get()->LoadTextAsset("Text/" + std::to_string(i) + ".txt"));
    }

private:
    fs::path m_root;
    std::vector<std::shared_ptr<AssetReference>> m_held;
};

std::unique_ptr<World> g_world;

World& TheWorld() { return *g_world; }

void BM_LoadCachedKey(benchmark::State& state)
{
    TheWorld().HoldTexts(1);
    AssetService& assets = *AssetService::Get();
    for (auto _ : state) {
        auto reference = assets.LoadTextAsset("Text/0.txt");
        benchmark::DoNotOptimize(reference.get());
    }
}
BENCHMARK(BM_LoadCachedKey);

// Baseline: what a plain map from the key to the cached object costs.
void BM_HashMapLookupOfKey(benchmark::State& state)
{
    std::unordered_map<std::string, std::shared_ptr<int>> map;
    for (int i = 0; i < 1024; ++i)
        map.emplace("Assets/Res/Text/" + std::to_string(i) + ".txt", std::make_shared<int>(i));
    const std::string key = "Text/0.txt";
    for (auto _ : state) {
        auto found = map.find("Assets/Res/" + key);
        std::shared_ptr<int> held = found->second;
        benchmark::DoNotOptimize(held.get());
    }
}
BENCHMARK(BM_HashMapLookupOfKey);

// One sweep step: its cost must not grow with the number of cached entries.
void BM_SweepStep(benchmark::State& state)
{
    TheWorld().HoldTexts(static_cast<int>(state.range(0)));
    Corvane::Asset::AssetContainer& cache = AssetService::Get()->Container();
    for (auto _ : state)
        cache.Collect(false);
    state.counters["entries"] = static_cast<double>(cache.Count());
}
BENCHMARK(BM_SweepStep)->Arg(1000)->Arg(LARGE_CACHE);

void Instantiate(benchmark::State& state, const char* key)
{
    auto reference = AssetService::Get()->LoadGameObject(key);
    int sinceFrame = 0;
    for (auto _ : state) {
        engine::GameObject* instance = reference->Instantiate(nullptr, false);
        AssetService::Recycle(instance);
        if (++sinceFrame == 64) {
            // Destroyed instances are freed at the frame's end.
            state.PauseTiming();
            engine::Engine::Step(1.0f / 60.0f);
            sinceFrame = 0;
            state.ResumeTiming();
        }
    }
}

void BM_InstantiateFresh(benchmark::State& state) { Instantiate(state, "Fresh.template"); }
BENCHMARK(BM_InstantiateFresh);

void BM_InstantiateFromPool(benchmark::State& state) { Instantiate(state, "Pooled.template"); }
BENCHMARK(BM_InstantiateFromPool);

} // namespace

int main(int argc, char** argv) { return bench::RunWithWorld(argc, argv, g_world); }
