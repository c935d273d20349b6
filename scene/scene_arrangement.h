// SceneArrangement: ties a scene's spatial structure, its cull volume and the structure's batch schedule together.
// It builds the structure on its first frame; every frame its update re-culls when the volume has moved far enough
// and starts the collecting jobs, and its late update completes them, lets the scene modifiers act and draws.
#pragma once

#include "scene/cull_method_base.h"
#include "scene/i_scene_modifier.h"
#include "scene/spatial_abstract.h"

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/math.h"

#include <limits>
#include <memory>
#include <vector>

namespace Corvane::SceneManagement {

// At most one per engine object.
class SceneArrangement final : public engine::Behaviour {
public:
    SceneArrangement();
    ~SceneArrangement() override;

    // Null when not set or destroyed.
    SpatialStructure::SpatialAbstract* Spatial() const { return m_spatial.Get(); }
    Culling::CullMethodBase* CullMode() const { return m_cullMethod.Get(); }
    void SetSpatial(SpatialStructure::SpatialAbstract* spatial);
    void SetCullMethod(Culling::CullMethodBase* cullMethod);

    // Appends a modifier, which then acts in every late step for the arrangement's life; the same one may be added
    // twice and then acts twice. A null modifier is refused with an error. Added during a late step, it acts from the
    // next one.
    void AddModifier(std::shared_ptr<Modifier::ISceneModifier> modifier);
    std::size_t ModifierCount() const { return m_modifiers.size(); }

    float UpdateTriggerThreshold() const { return m_updateTriggerThreshold; }
    void SetUpdateTriggerThreshold(float threshold) { m_updateTriggerThreshold = threshold; }
    bool ForceNoDraw() const { return m_forceNoDraw; }
    void SetForceNoDraw(bool forceNoDraw) { m_forceNoDraw = forceNoDraw; }
    const engine::Vector3& RecordPosition() const { return m_recordPosition; }

    // "spatial" and "cullMethod" ({"ref": id}), "updateTriggerThreshold", "forceNoDraw". Registered as
    // "SceneArrangement".
    static void Reflect(engine::FieldList<SceneArrangement>& fields);

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    // The live structure with its schedule, and the volume; null (with one error per arrangement) when either is
    // missing.
    bool PartsPresent();
    void EarlyStep(SpatialStructure::SpatialAbstract& spatial, Culling::CullMethodBase& cullMethod);
    void LateStep(SpatialStructure::SpatialAbstract& spatial);

    engine::Ref<SpatialStructure::SpatialAbstract> m_spatial;
    engine::Ref<Culling::CullMethodBase> m_cullMethod;
    float m_updateTriggerThreshold = 0.25f;
    bool m_forceNoDraw = false;
    engine::Vector3 m_recordPosition{-std::numeric_limits<float>::infinity()};
    std::vector<std::shared_ptr<Modifier::ISceneModifier>> m_modifiers;
    bool m_reportedMissingParts = false;
};

} // namespace Corvane::SceneManagement
