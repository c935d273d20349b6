// Gizmos: the editor's wire shapes, recorded instead of drawn; only the editor asks for them.
#pragma once

#include "engine/math.h"

#include <vector>

namespace engine {

struct WireCube {
    Vector3 center;
    Vector3 size;
};

class Gizmos {
public:
    static void DrawWireCube(const Vector3& center, const Vector3& size);
    // What was drawn since the last Clear.
    static const std::vector<WireCube>& Drawn();
    static void Clear();
};

} // namespace engine
