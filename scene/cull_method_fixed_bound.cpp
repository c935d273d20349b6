// The fixed-size cull box: placed at wake, moved every update.
#include "scene/cull_method_fixed_bound.h"

#include "engine/render/gizmos.h"

namespace Corvane::SceneManagement::Culling {

// Keeps a world-space box of fixed size and answers whether other boxes touch it. The box is
// computed at wake and again on every update, so a new size, offset or attached transform reaches
// Cull and BoundsCenter only with the next update.
CullMethod_FixedBound::CullMethod_FixedBound() = default;

CullMethod_FixedBound::~CullMethod_FixedBound() = default;

bool CullMethod_FixedBound::Cull(const engine::Bounds& bounds) const { return BoxesTouch(m_cullBounds, bounds); }

// No transform is read here: until the first update the box is centred on the offset alone.
void CullMethod_FixedBound::Awake() { m_cullBounds = engine::Bounds(m_offset, m_cullSize); }

void CullMethod_FixedBound::Update()
{
    const engine::Transform* attached = m_attachTransform.Get();
    const engine::Vector3 followed = attached ? attached->GetPosition() : engine::Vector3::Zero();
    m_cullBounds = engine::Bounds(followed + m_offset, m_cullSize);
}

void CullMethod_FixedBound::OnDrawGizmosSelected() const
{
    // The fields are used rather than m_cullBounds, so the drawing does not depend on Awake or
    // Update having run.
    const engine::Transform* attached = m_attachTransform.Get();
    const engine::Vector3 origin = attached ? attached->GetPosition() : GetTransform()->GetPosition();
    engine::Gizmos::DrawWireCube(origin + m_offset, m_cullSize);
}

void CullMethod_FixedBound::Reflect(engine::FieldList<CullMethod_FixedBound>& fields)
{
    fields.Add("cullSize", &CullMethod_FixedBound::m_cullSize).Add("offset", &CullMethod_FixedBound::m_offset);
}

} // namespace Corvane::SceneManagement::Culling
