// The scene result and its one full collect.
#include "asset/scene_instance.h"

#include "asset/asset_service.h"

namespace Corvane::Asset {

// Wraps a scene load, taking the scene at once from a finished load or else from a completion
// callback. That callback holds the instance weakly, so a pending load does not keep a dropped
// result alive.
std::shared_ptr<SceneInstance> SceneInstance::Create(engine::CatalogHandle load)
{
    std::shared_ptr<SceneInstance> instance(new SceneInstance(std::move(load)));
    if (instance->m_handle.IsDone()) {
        instance->m_scene = instance->m_handle.Result<engine::Scene>();
    } else {
        std::weak_ptr<SceneInstance> weak = instance;
        instance->m_handle.Completed([weak](const engine::CatalogHandle& completed) {
            if (auto self = weak.lock())
                self->m_scene = completed.Result<engine::Scene>();
        });
    }
    return instance;
}

SceneInstance::~SceneInstance() = default;

void SceneInstance::Destroy()
{
    if (m_disposed)
        return;
    // Set before the collect, so a nested call returns at once.
    m_disposed = true;
    if (AssetService* service = AssetService::Get())
        service->FullCollect();
}

} // namespace Corvane::Asset
