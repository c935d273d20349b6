// The scene drawing components that documents name.
#pragma once

namespace Corvane::SceneManagement {

// "SceneArrangement", "QuadtreeSpatial", "BSPTreeSpatial", "CullMethod_FixedBound". Repeated calls do nothing.
void RegisterSceneComponentTypes();

} // namespace Corvane::SceneManagement
