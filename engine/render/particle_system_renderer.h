// ParticleSystemRenderer: the renderer beside a particle system; its box is a settable local box placed by the
// transform, as no particles are simulated.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/render/renderer.h"

namespace engine {

class ParticleSystemRenderer final : public Renderer {
public:
    ParticleSystemRenderer();
    ~ParticleSystemRenderer() override;

    const Bounds& GetLocalBounds() const { return m_localBounds; }
    void SetLocalBounds(const Bounds& bounds) { m_localBounds = bounds; }
    Bounds GetBounds() const override;

    // The Renderer fields and "localBounds". Registered as "ParticleSystemRenderer".
    static void Reflect(FieldList<ParticleSystemRenderer>& fields);

private:
    Bounds m_localBounds;
};

} // namespace engine
