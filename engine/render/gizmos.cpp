// The recorded wire shapes.
#include "engine/render/gizmos.h"

namespace engine {

namespace {

// Keeps wire cubes in one function-local static list shared by the static calls; entries pile up
// until Clear empties it.
std::vector<WireCube>& Cubes()
{
    static std::vector<WireCube> cubes;
    return cubes;
}

} // namespace

void Gizmos::DrawWireCube(const Vector3& center, const Vector3& size) { Cubes().push_back({center, size}); }

const std::vector<WireCube>& Gizmos::Drawn() { return Cubes(); }

void Gizmos::Clear() { Cubes().clear(); }

} // namespace engine
