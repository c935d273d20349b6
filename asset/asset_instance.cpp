// A cache entry: created over a catalogue operation, completed with its result, freed by the sweep.
#include "asset/asset_instance.h"

#include "asset/asset_container.h"
#include "asset/asset_stats.h"
#include "asset/template_asset_instance.h"

#include "engine/game_object.h"

namespace Corvane::Asset {

using StatName = Common::StatService::StatName;

// The key is read from m_handle because the parameter has been moved from by then; this relies on
// m_handle being declared before m_operationKey.
AssetInstance::AssetInstance(engine::CatalogHandle handle)
    : m_handle(std::move(handle)), m_operationKey(m_handle.OperationId())
{
}

AssetInstance::~AssetInstance() = default;

// Attach is a separate step since shared_from_this needs an owning shared_ptr, and SetAsset must
// reach the override of T.
template <typename T>
std::shared_ptr<AssetInstance> AssetInstance::Create(AssetContainer& container, const engine::CatalogHandle& handle)
{
    std::shared_ptr<AssetInstance> entry(new T(handle));
    entry->Attach(container);
    return entry;
}

std::shared_ptr<AssetInstance> AssetInstance::FindOrCreate(AssetContainer& container,
                                                          const engine::CatalogHandle& handle)
{
    if (std::shared_ptr<AssetInstance> found = container.Find(handle))
        return found;
    // The class is chosen once: an operation whose result is not a GameObject at this moment gets
    // the plain entry and keeps it.
    if (handle.Result<engine::GameObject>() != nullptr)
        return Create<TemplateAssetInstance>(container, handle);
    return Create<AssetInstance>(container, handle);
}

void AssetInstance::Attach(AssetContainer& container)
{
    container.Put(shared_from_this());
    if (!m_handle.IsValid()) {
        // The operation was given back by everyone before this entry could hold it: nothing to hold.
        SetAsset(nullptr);
        return;
    }
    if (m_handle.IsDone()) {
        SetAsset(m_handle.Result());
    } else {
        // Held weakly, so a pending load does not keep the entry alive; the NONE check ignores a
        // completion that arrives after Destroy.
        std::weak_ptr<AssetInstance> weak = weak_from_this();
        m_completedToken = m_handle.Completed([weak](const engine::CatalogHandle& completed) {
            if (auto entry = weak.lock(); entry && entry->Status() == AssetStatus::NONE)
                entry->SetAsset(completed.Result());
        });
    }
    // The entry's own reference, beside the caller's, which the caller may release as soon as
    // FindOrCreate returns.
    m_handle.Acquire();
    m_holdsReference = true;
}

void AssetInstance::SetAsset(engine::Object* asset)
{
    m_engineObject = engine::Ref<engine::Object>(asset);
    SetStatus(EngineObject() != nullptr ? AssetStatus::DONE : AssetStatus::FAIL);
    if (Status() == AssetStatus::DONE)
        Detail::AddStat(StatName::ASSET_COUNT, 1);
}

void AssetInstance::Destroy()
{
    if (Status() == AssetStatus::DESTROYED)
        return;
    // Read before the status is overwritten. A failed entry was never added to the statistic, so
    // it is not subtracted either.
    if (Status() == AssetStatus::DONE)
        Detail::AddStat(StatName::ASSET_COUNT, -1);
    // Handlers run while the asset is still reachable, and a Destroy called from one of them
    // returns at once.
    SetStatus(AssetStatus::DESTROYED);
    m_engineObject.Reset();
    if (m_completedToken != 0) {
        if (m_handle.IsValid())
            m_handle.RemoveCompleted(m_completedToken);
        m_completedToken = 0;
    }
    if (m_holdsReference) {
        m_holdsReference = false;
        m_handle.Release();
    }
}

} // namespace Corvane::Asset
