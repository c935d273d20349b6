// CullMethod_FixedBound: a box of fixed size that follows a transform given by the Lua program, or stays at a fixed
// offset from the world origin when none is given.
#pragma once

#include "scene/cull_method_base.h"

#include "engine/documents/field_list.h"
#include "engine/math.h"
#include "engine/transform.h"

namespace Corvane::SceneManagement::Culling {

class CullMethod_FixedBound final : public CullMethodBase {
public:
    CullMethod_FixedBound();
    ~CullMethod_FixedBound() override;

    engine::Vector3 BoundsCenter() const override { return m_cullBounds.center; }
    // True when the cull box and `bounds` touch, faces, edges and corners included.
    bool Cull(const engine::Bounds& bounds) const override;

    // The transform whose world position the box follows from the next update on; null for none. Held weakly: once
    // its object is destroyed the box goes back to the offset.
    void SetAttachTransform(engine::Transform* transform) { m_attachTransform = engine::Ref<engine::Transform>(transform); }

    const engine::Bounds& CullBounds() const { return m_cullBounds; }
    const engine::Vector3& CullSize() const { return m_cullSize; }
    void SetCullSize(const engine::Vector3& size) { m_cullSize = size; }
    const engine::Vector3& Offset() const { return m_offset; }
    void SetOffset(const engine::Vector3& offset) { m_offset = offset; }

    // The editor's wire box while selected: at the attached transform, or the component's own, plus the offset.
    void OnDrawGizmosSelected() const;

    // "cullSize", "offset". Registered as "CullMethod_FixedBound".
    static void Reflect(engine::FieldList<CullMethod_FixedBound>& fields);

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Vector3 m_cullSize;
    engine::Vector3 m_offset;
    engine::Bounds m_cullBounds;
    engine::Ref<engine::Transform> m_attachTransform;
};

} // namespace Corvane::SceneManagement::Culling
