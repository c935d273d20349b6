// The arrangement's build, early step and late step.
#include "scene/scene_arrangement.h"

#include "core/stat_service.h"

#include "engine/log.h"

#include <fmt/format.h>

namespace Corvane::SceneManagement {

using Common::StatService;

SceneArrangement::SceneArrangement() = default;

SceneArrangement::~SceneArrangement() = default;

void SceneArrangement::SetSpatial(SpatialStructure::SpatialAbstract* spatial)
{
    m_spatial = engine::Ref<SpatialStructure::SpatialAbstract>(spatial);
    m_reportedMissingParts = false;
}

void SceneArrangement::SetCullMethod(Culling::CullMethodBase* cullMethod)
{
    m_cullMethod = engine::Ref<Culling::CullMethodBase>(cullMethod);
    m_reportedMissingParts = false;
}

void SceneArrangement::AddModifier(std::shared_ptr<Modifier::ISceneModifier> modifier)
{
    if (!modifier) {
        engine::Log::Error(fmt::format("{0}: a null scene modifier is not added.", GetName()));
        return;
    }
    m_modifiers.push_back(std::move(modifier));
}

bool SceneArrangement::PartsPresent()
{
    const SpatialStructure::SpatialAbstract* spatial = m_spatial.Get();
    if (spatial && spatial->JobSchedule() && m_cullMethod)
        return true;
    if (!m_reportedMissingParts) {
        m_reportedMissingParts = true;
        engine::Log::Error(fmt::format("The scene arrangement {0} needs a spatial structure that has woken and a cull "
                                       "volume; it culls and draws nothing without them.",
                                       GetName()));
    }
    return false;
}

void SceneArrangement::Start()
{
    if (PartsPresent())
        m_spatial->Build();
}

void SceneArrangement::Update()
{
    if (PartsPresent())
        EarlyStep(*m_spatial.Get(), *m_cullMethod.Get());
}

void SceneArrangement::LateUpdate()
{
    if (PartsPresent())
        LateStep(*m_spatial.Get());
}

void SceneArrangement::EarlyStep(SpatialStructure::SpatialAbstract& spatial, Culling::CullMethodBase& cullMethod)
{
    if (StatService* stats = StatService::Get()) {
        stats->Set(StatService::StatName::CULL_PROCESS, 0);
        stats->Set(StatService::StatName::TOTAL_RENDERERS_TO_CULL, spatial.RendererCount());
    }
    // A structure set after the first frame is built on the first step that has it.
    if (!spatial.Root())
        spatial.Build();
    const engine::Vector3 centre = cullMethod.BoundsCenter();
    const engine::Vector3 moved = centre - m_recordPosition;
    // From negative infinity the first difference is infinite, so the first step always culls.
    const float distance = moved.x * moved.x + moved.y * moved.y + moved.z * moved.z;
    if (distance > m_updateTriggerThreshold) {
        m_recordPosition = cullMethod.BoundsCenter();
        spatial.CullVisible(cullMethod);
    }
    spatial.JobSchedule()->Schedule();
}

void SceneArrangement::LateStep(SpatialStructure::SpatialAbstract& spatial)
{
    Jobs::DrawJobSchedule& schedule = *spatial.JobSchedule();
    schedule.Complete();
    // By index over the count taken now: a modifier added meanwhile acts from the next step, and one that fails is
    // logged without costing the others or the frame's batches.
    const std::size_t count = m_modifiers.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<Modifier::ISceneModifier> modifier = m_modifiers[i];
        engine::Guarded([&] { modifier->Update(*this); });
    }
    if (!m_forceNoDraw)
        schedule.Draw();
}

void SceneArrangement::Reflect(engine::FieldList<SceneArrangement>& fields)
{
    fields.Add("spatial", &SceneArrangement::m_spatial)
        .Add("cullMethod", &SceneArrangement::m_cullMethod)
        .Add("updateTriggerThreshold", &SceneArrangement::m_updateTriggerThreshold)
        .Add("forceNoDraw", &SceneArrangement::m_forceNoDraw);
}

} // namespace Corvane::SceneManagement
