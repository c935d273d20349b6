// The asset suite's world: folders, services, frames and files.
#include "tests/asset/asset_test_support.h"

#include "core/global_coroutine_runner_service.h"
#include "core/host_service_manager.h"

#include "engine/engine.h"
#include "engine/thread_pool.h"

#include <memory>

namespace CorvaneTest {

using Corvane::Common::HostServiceManager;

// Builds a fresh service registry for each test and tears it down again, so no services carry
// over. Tests that need the service object call StartServiceObject afterwards; the others advance
// the engine by hand through Frame and SettleReads.
AssetWorld::AssetWorld()
{
    HostServiceManager::Initialize();
    HostServiceManager::Register(std::make_shared<Corvane::Common::StatService>());
    HostServiceManager::Register(std::make_shared<Corvane::Asset::AssetService>());
}

AssetWorld::~AssetWorld()
{
    // Pool work is finished first, while the services it may use still exist.
    engine::ThreadPool::Drain();
    HostServiceManager::Shutdown();
}

void AssetWorld::StartServiceObject()
{
    HostServiceManager::InitializeServiceObject();
    HostServiceManager::Register(std::make_shared<Corvane::Common::GlobalCoroutineRunnerService>());
    HostServiceManager::Register(std::make_shared<Corvane::Asset::SpriteAssetService>());
}

void AssetWorld::Frame(float seconds) { engine::Engine::Step(seconds); }

void AssetWorld::SettleReads()
{
    for (int i = 0; i < 3; ++i) {
        // Draining finishes the reads and the frame delivers them; later rounds pick up reads that
        // a delivery started.
        engine::ThreadPool::Drain();
        Frame();
    }
}

std::int64_t AssetWorld::Stat(Corvane::Common::StatService::StatName name)
{
    return Corvane::Common::StatService::Get()->Value(name);
}

} // namespace CorvaneTest
