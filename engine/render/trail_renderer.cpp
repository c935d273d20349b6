// TrailRenderer: emission and point lifetime.
#include "engine/render/trail_renderer.h"

namespace engine {

TrailRenderer::TrailRenderer() = default;

TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::Reflect(FieldList<TrailRenderer>& fields)
{
    fields.Include<Renderer>().Add("emitting", &TrailRenderer::m_emitting).Add("time", &TrailRenderer::m_time);
}

} // namespace engine
