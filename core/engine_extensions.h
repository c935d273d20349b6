// Extension operations for engine objects and lists: get-or-add of components, and list removals that trade order
// for constant time.
#pragma once

#include "core/errors.h"

#include "engine/documents/type_registry.h"
#include "engine/component.h"
#include "engine/game_object.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace Corvane::Common::EngineExtensions {

namespace Detail {

template <typename T>
void MoveLastInto(std::vector<T>& list, std::size_t position)
{
    // The last element moves only when it is another one: a self-move may leave a value unspecified.
    if (position + 1 != list.size())
        list[position] = std::move(list.back());
    list.pop_back();
}

} // namespace Detail

// The object's component of type T, added when it has none.
template <typename T>
T* GetOrAddComponent(engine::GameObject* gameObject)
{
    return gameObject->GetOrAddComponent<T>();
}

// The same on the component's object.
template <typename T>
T* GetOrAddComponent(const engine::Component* component)
{
    return GetOrAddComponent<T>(component->GetGameObject());
}

// The same for a type known only at run time, through its registration: a component of that class (or of one
// derived from it) on the component's object, as the typed form finds, else a new one made by the type's factory.
inline engine::Component* GetOrAddComponent(const engine::Component* component,
                                            const engine::ComponentType& componentType)
{
    engine::GameObject* gameObject = component->GetGameObject();
    const auto isOfType = [&componentType](const engine::Component& candidate) {
        return componentType.IsInstance(candidate);
    };
    if (engine::Component* existing = gameObject->GetComponent(isOfType))
        return existing;
    return gameObject->AddComponent(componentType.Create());
}

// Removes the element at `index` by moving the last element into its place.
// Throws IndexOutOfRangeException when `index` is not in 0..count-1.
template <typename T>
void RemoveSwapAt(std::vector<T>& list, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        throw IndexOutOfRangeException(
            fmt::format("Index {0} is outside a list of {1} elements.", index, list.size()));
    Detail::MoveLastInto(list, static_cast<std::size_t>(index));
}

// Removes the first element equal to `item` as RemoveSwapAt does; false when there is none.
template <typename T>
bool RemoveSwap(std::vector<T>& list, const T& item)
{
    const auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end())
        return false;
    Detail::MoveLastInto(list, static_cast<std::size_t>(found - list.begin()));
    return true;
}

} // namespace Corvane::Common::EngineExtensions
