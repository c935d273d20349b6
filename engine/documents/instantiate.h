// Cloning a hierarchy: every registered component is made anew, its fields copied and its handles re-pointed.
#pragma once

#include "engine/game_object.h"
#include "engine/math.h"

namespace engine {

// Clones `original` with its children (the root's name gets "(Clone)"): each component of a registered type is
// created by its factory, its enabled flag and fields copied, and every handle that points into the original
// hierarchy is re-pointed to the matching clone object or component; handles to anything else are kept. A
// component of an unregistered type is left out with a warning. The clone then wakes like any new object when it is
// active in the hierarchy. Works for template assets (outside every scene) and for scene objects.
// Without a parent the clone is a root of the active scene. With worldPositionStays the clone keeps the original's
// world pose, else its local pose is the original's. Null (error logged) for a destroyed original.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
// The clone at `position` and `rotation` in world space, under `parent` when given.
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// True for the objects of a loaded template asset (the root and its descendants): they live outside every scene,
// never wake and receive no callbacks, but their components can be read.
bool IsTemplateAsset(const GameObject& object);

} // namespace engine
