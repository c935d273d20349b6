// DrawInstance: one drawn submesh instance, copied by value into the native memory its collecting job walks.
#pragma once

#include "engine/math.h"

#include <type_traits>

namespace Corvane::SceneManagement::Jobs {

struct DrawInstance {
    // The renderer's local-to-world matrix at build time.
    engine::Matrix4x4 World;
    // The renderer's world box at build time.
    engine::Bounds Bounds;
    // Its group's index, and its index within the group.
    int MaterialIndex = 0;
    int Index = 0;
    // Whether the collecting job takes it; false when made.
    bool Visible = false;
};

static_assert(std::is_trivially_copyable_v<DrawInstance>);

} // namespace Corvane::SceneManagement::Jobs
