// AssetContainer: the counted cache, found by load operation, and the per-frame sweep that frees what nobody holds.
#pragma once

#include "engine/catalog/catalog_handle.h"
#include "engine/event.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Corvane::Asset {

class AssetAsyncLoadHandle;
class AssetInstance;

class AssetContainer {
public:
    // Grace period, in seconds of game time, between the count falling to zero and the entry being freed.
    static constexpr float MAX_ASSET_ZERO_REF_DURATION = 10.0f;
    // Entries kept per sweep step.
    static constexpr int SINGLE_FRAME_CHECK_COUNT = 1;

    // Subscribes to the engine's low-memory notification, which runs one sweep step without the grace period.
    AssetContainer();
    ~AssetContainer();
    AssetContainer(const AssetContainer&) = delete;
    AssetContainer& operator=(const AssetContainer&) = delete;

    // Lists the entry and maps it by its operation; an operation already mapped logs an error and leaves the new
    // entry listed (so the sweep still reaches it) but unmapped.
    void Put(std::shared_ptr<AssetInstance> entry);
    // The mapped entry of the handle's operation, or null.
    std::shared_ptr<AssetInstance> Find(const engine::CatalogHandle& handle) const;

    // One sweep step: frees the run of freeable entries at the current position by swap-removal and stops at the
    // first entry it keeps, or wraps to 0 at the end of the list.
    void Collect(bool ignoreTime);
    // Frees every uncounted loaded entry at once, then has the engine unload what nothing references.
    void FullCollect();
    // Forgets every entry without freeing it, and drops the loads still pending.
    void Clear();

    // Keeps an asynchronous load's handle alive until its completion takes it back, so whoever started the load
    // may drop it.
    void KeepPending(std::shared_ptr<AssetAsyncLoadHandle> handle);
    std::shared_ptr<AssetAsyncLoadHandle> TakePending(const AssetAsyncLoadHandle* handle);
    // One statistics line per mapped entry.
    void Dump() const;

    std::size_t Count() const { return m_assets.size(); }
    int CheckStartIndex() const { return m_checkStartIndex; }
    const std::vector<std::shared_ptr<AssetInstance>>& Entries() const { return m_assets; }

private:
    static bool IsFreeable(const AssetInstance& entry, bool ignoreTime);

    std::vector<std::shared_ptr<AssetInstance>> m_assets;
    std::unordered_map<std::uint64_t, std::shared_ptr<AssetInstance>> m_hashAssetDic;
    int m_checkStartIndex = 0;
    std::unordered_map<const AssetAsyncLoadHandle*, std::shared_ptr<AssetAsyncLoadHandle>> m_pendingLoads;
    engine::CallbackToken m_lowMemoryToken = 0;
};

} // namespace Corvane::Asset
