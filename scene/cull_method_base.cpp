// The cull volume base and the inclusive box touch test.
#include "scene/cull_method_base.h"

namespace Corvane::SceneManagement::Culling {

CullMethodBase::CullMethodBase() = default;

CullMethodBase::~CullMethodBase() = default;

bool BoxesTouch(const engine::Bounds& a, const engine::Bounds& b)
{
    const engine::Vector3 aMin = a.Min();
    const engine::Vector3 aMax = a.Max();
    const engine::Vector3 bMin = b.Min();
    const engine::Vector3 bMax = b.Max();
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z
        && aMax.z >= bMin.z;
}

} // namespace Corvane::SceneManagement::Culling
