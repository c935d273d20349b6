// Meshes: counts and bounds only.
#include "engine/assets/mesh.h"

namespace engine {

Mesh::Mesh() : Object(std::string()) {}

Mesh::~Mesh() = default;

void Mesh::Reflect(FieldList<Mesh>& fields)
{
    fields.Add("vertexCount", &Mesh::m_vertexCount)
        .Add("subMeshCount", &Mesh::m_subMeshCount)
        .Add("triangleCount", &Mesh::m_triangleCount)
        .Add("bounds", &Mesh::m_bounds);
}

} // namespace engine
