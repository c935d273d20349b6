// The asset suite's world: folders, services, frames and files.
#include "tests/asset/asset_test_support.h"

#include "core/global_coroutine_runner_service.h"
#include "core/host_service_manager.h"

#include "engine/engine.h"
#include "engine/thread_pool.h"

#include <memory>
#include <sstream>
#include <stdexcept>

namespace CorvaneTest {

using Corvane::Common::HostServiceManager;

AssetWorld::AssetWorld()
{
    HostServiceManager::Initialize();
    HostServiceManager::Register(std::make_shared<Corvane::Common::StatService>());
    HostServiceManager::Register(std::make_shared<Corvane::Asset::AssetService>());
}

AssetWorld::~AssetWorld()
{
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
        engine::ThreadPool::Drain();
        Frame();
    }
}

std::int64_t AssetWorld::Stat(Corvane::Common::StatService::StatName name)
{
    std::string lines;
    Corvane::Common::StatService::Get()->Output(lines);
    const std::string label =
        std::string(Corvane::Common::StatService::STAT_DESCRIPTIONS[static_cast<std::size_t>(name)]) + " : ";
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(label, 0) == 0)
            return std::stoll(line.substr(label.size()));
    }
    throw std::runtime_error("no statistics line " + label);
}

} // namespace CorvaneTest
