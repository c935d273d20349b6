// The combined identifiers of a converted renderer.
#include "scene/batch_mesh_material_map.h"

namespace Corvane::SceneManagement::Jobs {

BatchMeshMaterialMap::BatchMeshMaterialMap() = default;

BatchMeshMaterialMap::~BatchMeshMaterialMap() = default;

} // namespace Corvane::SceneManagement::Jobs
