// SceneWallBlockModifier: makes batched static geometry see-through where a swept capsule hits it. Every late step
// it gives back to the batches what it took last frame, sweeps the capsule, and draws each visible instance below a
// hit object once with the see-through copy of its material instead of its batch.
#pragma once

#include "scene/i_scene_modifier.h"
#include "scene/spatial_abstract.h"

#include "engine/math.h"
#include "engine/physics/collision.h"

#include <cstdint>
#include <vector>

namespace Corvane::SceneManagement::Jobs {
class BatchMeshMaterialMap;
class DrawJobSchedule;
} // namespace Corvane::SceneManagement::Jobs

namespace Corvane::SceneManagement::Modifier {

class SceneWallBlockModifier final : public ISceneModifier {
public:
    // At most this many hits count in a frame.
    static constexpr int MAX_HITS = 64;
    // Added to Radius: the capsule is never thinner than this.
    static constexpr float RADIUS_MARGIN = 0.5f;

    SceneWallBlockModifier();

    const engine::Vector3& Point1() const { return m_point1; }
    void SetPoint1(const engine::Vector3& point) { m_point1 = point; }
    const engine::Vector3& Point2() const { return m_point2; }
    void SetPoint2(const engine::Vector3& point) { m_point2 = point; }
    float Radius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }
    const engine::Vector3& Direction() const { return m_direction; }
    void SetDirection(const engine::Vector3& direction) { m_direction = direction; }
    float MaxDistance() const { return m_maxDistance; }
    void SetMaxDistance(float distance) { m_maxDistance = distance; }
    int LayerMask() const { return m_layerMask; }
    void SetLayerMask(int mask) { m_layerMask = mask; }

    // The instances made see-through this frame, as combined identifiers; between two updates, those the batches
    // leave out on its account.
    const std::vector<int>& ModifiedIDs() const { return m_modifiedIDs; }

    void Update(SceneArrangement& arrangement) override;

private:
    // Hides the instance from its batch and draws it see-through, when it is shown; false when it was not.
    bool MakeSeeThrough(Jobs::DrawJobSchedule& schedule, int combinedId);
    // Gives the instances taken last frame back to the batches of their schedule, when it still exists.
    void Restore(Jobs::DrawJobSchedule* schedule);
    void HandleHit(Jobs::DrawJobSchedule& schedule, const engine::RaycastHit& hit);

    engine::Vector3 m_point1;
    engine::Vector3 m_point2;
    float m_radius = 0.0f;
    engine::Vector3 m_direction;
    float m_maxDistance = 0.0f;
    int m_layerMask = 0;

    std::vector<engine::RaycastHit> m_hits;
    std::vector<Jobs::BatchMeshMaterialMap*> m_batchMeshMaterials;
    std::vector<int> m_modifiedIDs;
    std::vector<int> m_lastFrameModifiedIDs;
    // The structure whose schedule the identifiers above index.
    engine::Ref<SpatialStructure::SpatialAbstract> m_spatial;
};

} // namespace Corvane::SceneManagement::Modifier
