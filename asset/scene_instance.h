// SceneInstance: the result of a scene load through the asset service.
#pragma once

#include "engine/catalog/catalog_handle.h"
#include "engine/object.h"
#include "engine/scene.h"

#include <memory>

namespace Corvane::Asset {

class SceneInstance final : public std::enable_shared_from_this<SceneInstance> {
public:
    // Stores the scene now when the load is done, else when it completes. The load stays referenced: releasing it
    // would unload the scene.
    static std::shared_ptr<SceneInstance> Create(engine::CatalogHandle load);
    ~SceneInstance();

    // Null until the load has completed (and for a failed load).
    engine::Scene* GetScene() const { return m_scene.Get(); }
    // The first call runs the asset cache's full collect; it neither unloads the scene nor releases the load.
    void Destroy();
    const engine::CatalogHandle& Handle() const { return m_handle; }

private:
    explicit SceneInstance(engine::CatalogHandle load) : m_handle(std::move(load)) {}

    engine::CatalogHandle m_handle;
    engine::Ref<engine::Scene> m_scene;
    bool m_disposed = false;
};

} // namespace Corvane::Asset
