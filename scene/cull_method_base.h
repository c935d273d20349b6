// The cull volume's contract: the point whose movement re-culls a scene, and which node boxes are shown.
#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"

namespace Corvane::SceneManagement::Culling {

// At most one per engine object.
class CullMethodBase : public engine::Behaviour {
public:
    ~CullMethodBase() override;

    virtual engine::Vector3 BoundsCenter() const = 0;
    virtual bool Cull(const engine::Bounds& bounds) const = 0;

protected:
    CullMethodBase();
};

// Boxes touch when they overlap or share a face, an edge or a corner: on every axis each one's min is at most the
// other's max.
bool BoxesTouch(const engine::Bounds& a, const engine::Bounds& b);

} // namespace Corvane::SceneManagement::Culling
