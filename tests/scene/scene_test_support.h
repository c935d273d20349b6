// The scene suites' fixture: the asset suite's world (registry, statistics and asset services, data folders, log
// capture), meshes and materials owned by the test, a root object to hang static renderers under, a main camera,
// and the frame's draws.
#pragma once

#include "tests/asset/asset_test_support.h"

#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/render/camera.h"
#include "engine/render/draw_record.h"
#include "engine/render/mesh_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CorvaneTest {

class StaticSceneTest : public AssetWorld {
protected:
    StaticSceneTest() { root = engine::GameObject::Create("Static"); }

    // A mesh whose local box is the unit cube around the origin, with that many submeshes.
    engine::Mesh* MakeMesh(int subMeshCount = 1)
    {
        auto& mesh = meshes.emplace_back(std::make_unique<engine::Mesh>());
        mesh->SetName("Mesh" + std::to_string(meshes.size()));
        mesh->SetSubMeshCount(subMeshCount);
        mesh->SetBounds(engine::Bounds(engine::Vector3::Zero(), engine::Vector3::One()));
        return mesh.get();
    }

    engine::Material* MakeMaterial(bool instancing = true, const engine::Color& base = engine::Color(1, 0.5f, 0.25f, 1))
    {
        auto& material = materials.emplace_back(std::make_unique<engine::Material>("Standard/Lit"));
        material->SetName("Material" + std::to_string(materials.size()));
        material->SetEnableInstancing(instancing);
        material->SetColor("_BaseColor", base);
        return material.get();
    }

    // A renderer under `parent` (the root by default) at `position`, scaled to `size`.
    engine::MeshRenderer* AddRenderer(const engine::Vector3& position, engine::Mesh* mesh,
                                      std::vector<engine::Material*> shared,
                                      const engine::Vector3& size = engine::Vector3::One(),
                                      engine::GameObject* parent = nullptr)
    {
        engine::GameObject* object =
            engine::GameObject::Create("R" + std::to_string(++rendererCount), (parent ? parent : root)->GetTransform());
        object->GetTransform()->SetPosition(position);
        object->GetTransform()->SetLocalScale(size);
        object->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterials(shared);
        return renderer;
    }

    engine::Camera* MakeMainCamera()
    {
        auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
        camera->SetMarkedMain(true);
        return camera;
    }

    // The draws issued since the last render step.
    static const std::vector<engine::DrawCall>& Pending() { return engine::DrawRecorder::Current().draws; }
    static std::size_t PendingInstances() { return engine::DrawRecorder::Current().CountInstances(); }

    engine::GameObject* root = nullptr;
    std::vector<std::unique_ptr<engine::Mesh>> meshes;
    std::vector<std::unique_ptr<engine::Material>> materials;
    int rendererCount = 0;
    LogCapture& log = m_log;
};

} // namespace CorvaneTest
