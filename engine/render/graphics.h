// Graphics: mesh draws issued by code for the current frame, single or instanced, recorded for the render step.
#pragma once

#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/math.h"
#include "engine/render/renderer.h"

#include <map>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class Camera;

// Per-draw property overrides. Only whether it is empty is recorded.
class MaterialPropertyBlock {
public:
    bool IsEmpty() const { return m_floats.empty() && m_colors.empty(); }
    void SetFloat(std::string_view name, float value) { m_floats.insert_or_assign(std::string(name), value); }
    void SetColor(std::string_view name, const Color& value) { m_colors.insert_or_assign(std::string(name), value); }
    void Clear()
    {
        m_floats.clear();
        m_colors.clear();
    }

private:
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, Color, std::less<>> m_colors;
};

class Graphics {
public:
    // The most instances one instanced draw takes.
    static constexpr int MAX_INSTANCES_PER_DRAW = 1023;

    // One mesh for this frame: for `camera` only, or for every camera when it is null. Nothing is drawn, with an
    // error logged, for a null mesh or material or a submesh the mesh does not have.
    static void DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer, Camera* camera,
                         int subMeshIndex, const MaterialPropertyBlock* properties, ShadowCastingMode castShadows,
                         bool receiveShadows);

    // Many instances of one mesh in one draw. Refused, with an error logged and nothing drawn: more than
    // MAX_INSTANCES_PER_DRAW matrices, a material without instancing, a null mesh or material, a submesh the mesh
    // does not have. No matrices draws nothing. The matrices are copied.
    static bool DrawMeshInstanced(Mesh* mesh, int subMeshIndex, Material* material, std::span<const Matrix4x4> matrices,
                                  const MaterialPropertyBlock* properties, ShadowCastingMode castShadows,
                                  bool receiveShadows, int layer, Camera* camera = nullptr);
};

} // namespace engine
