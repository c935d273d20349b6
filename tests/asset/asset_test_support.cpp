// The asset suite's world: folders, services, frames and files.
#include "asset_test_support.h"

#include "core/global_coroutine_runner_service.h"
#include "core/host_service_manager.h"

#include "engine/catalog/catalog.h"
#include "engine/engine.h"
#include "engine/thread_pool.h"

#include <nlohmann/json.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace CorvaneTest {

using Corvane::Common::HostServiceManager;

AssetWorld::AssetWorld()
{
    engine::Catalog::Open(m_folders.shipped.Path().string());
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

void AssetWorld::WritePng(const std::string& key, int width, int height, engine::Color32 colour) const
{
    std::vector<unsigned char> rgba;
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
    const std::filesystem::path path = m_folders.shipped.Path() / key;
    std::filesystem::create_directories(path.parent_path());
    if (!stbi_write_png(path.string().c_str(), width, height, 4, rgba.data(), width * 4))
        throw std::runtime_error("cannot write " + path.string());
}

void AssetWorld::WriteManifest(const std::map<std::string, std::string>& entries) const
{
    Write("Assets/catalog.json", nlohmann::json(entries).dump());
    engine::Catalog::Open(m_folders.shipped.Path().string());
}

void AssetWorld::WriteTemplate(const std::string& key, const std::string& components) const
{
    const std::string name = std::filesystem::path(key).stem().string();
    Write(key, R"({"name": ")" + name + R"(", "components": )" + components + "}");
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
