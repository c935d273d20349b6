// The cache's bookkeeping and its sweep.
#include "asset/asset_container.h"

#include "asset/asset_async_load_handle.h"
#include "asset/asset_instance.h"

#include "core/engine_extensions.h"
#include "core/stat_service.h"

#include "engine/application.h"
#include "engine/catalog/resources.h"
#include "engine/log.h"
#include "engine/time.h"

namespace Corvane::Asset {

namespace {
constexpr std::size_t INITIAL_CAPACITY = 1024;
}

AssetContainer::AssetContainer()
{
    m_assets.reserve(INITIAL_CAPACITY);
    m_hashAssetDic.reserve(INITIAL_CAPACITY);
    m_lowMemoryToken = engine::Application::LowMemory().Add([this] { Collect(true); });
}

AssetContainer::~AssetContainer()
{
    engine::Application::LowMemory().Remove(m_lowMemoryToken);
    Clear();
}

void AssetContainer::Put(std::shared_ptr<AssetInstance> entry)
{
    const std::uint64_t key = entry->OperationKey();
    m_assets.push_back(entry);
    if (!m_hashAssetDic.try_emplace(key, std::move(entry)).second)
        engine::Log::Error("An asset with same hash code has already been add.");
}

std::shared_ptr<AssetInstance> AssetContainer::Find(const engine::CatalogHandle& handle) const
{
    const auto found = m_hashAssetDic.find(handle.OperationId());
    return found != m_hashAssetDic.end() ? found->second : nullptr;
}

bool AssetContainer::IsFreeable(const AssetInstance& entry, bool ignoreTime)
{
    return entry.Status() == AssetInstance::AssetStatus::DONE && entry.GetRefCount() <= 0 &&
           (ignoreTime || engine::Time::GetTime() - entry.ZeroRefTimeStart > MAX_ASSET_ZERO_REF_DURATION);
}

void AssetContainer::Collect(bool ignoreTime)
{
    int index = m_checkStartIndex;
    while (true) {
        if (index >= static_cast<int>(m_assets.size())) {
            m_checkStartIndex = 0;
            return;
        }
        const AssetInstance& candidate = *m_assets[static_cast<std::size_t>(index)];
        // A freed entry is never kept listed: a second listing of it (an operation put twice) goes as well.
        const bool alreadyFreed = candidate.Status() == AssetInstance::AssetStatus::DESTROYED;
        if (!alreadyFreed && !IsFreeable(candidate, ignoreTime)) {
            m_checkStartIndex = index + SINGLE_FRAME_CHECK_COUNT;
            return;
        }
        // Taken out before it is destroyed: its status handlers may load or dispose assets and so change the list.
        // Only an entry that goes is taken here; the kept one of most frames is just looked at.
        const std::shared_ptr<AssetInstance> entry = std::move(m_assets[static_cast<std::size_t>(index)]);
        Common::EngineExtensions::RemoveSwapAt(m_assets, index);
        if (const auto mapped = m_hashAssetDic.find(entry->OperationKey());
            mapped != m_hashAssetDic.end() && mapped->second == entry)
            m_hashAssetDic.erase(mapped);
        if (alreadyFreed)
            continue;
        try {
            entry->Destroy();
        } catch (...) {
            engine::Log::Exception(std::current_exception());
        }
    }
}

void AssetContainer::FullCollect()
{
    m_checkStartIndex = 0;
    do {
        Collect(true);
    } while (m_checkStartIndex != 0);
    engine::Resources::UnloadUnusedAssets();
    engine::GC::Collect();
}

void AssetContainer::Clear()
{
    m_assets.clear();
    m_hashAssetDic.clear();
    m_checkStartIndex = 0;
    // Taken out first: a dropped handle gives its load back, which must not find the map half destroyed.
    auto pending = std::move(m_pendingLoads);
    m_pendingLoads.clear();
    pending.clear();
}

void AssetContainer::KeepPending(std::shared_ptr<AssetAsyncLoadHandle> handle)
{
    const AssetAsyncLoadHandle* key = handle.get();
    m_pendingLoads.emplace(key, std::move(handle));
}

std::shared_ptr<AssetAsyncLoadHandle> AssetContainer::TakePending(const AssetAsyncLoadHandle* handle)
{
    const auto found = m_pendingLoads.find(handle);
    if (found == m_pendingLoads.end())
        return nullptr;
    std::shared_ptr<AssetAsyncLoadHandle> kept = std::move(found->second);
    m_pendingLoads.erase(found);
    return kept;
}

void AssetContainer::Dump() const
{
    using Common::HostServiceManager;
    auto* stats = HostServiceManager::Get<Common::StatService>(HostServiceManager::ServiceType::STAT);
    if (stats == nullptr)
        return;
    for (const auto& [key, entry] : m_hashAssetDic)
        stats->LogStat("AssetDump", entry->ToString(), "");
}

} // namespace Corvane::Asset
