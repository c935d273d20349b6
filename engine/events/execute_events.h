// Delivery of one UI event to the handlers of an object, or of the nearest object up the hierarchy that has one.
#pragma once

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/object.h"

#include <vector>

namespace engine {

class ExecuteEvents {
public:
    // Calls `call(handler)` on every live component of `target` that implements T, in component order (each call
    // guarded). Live: an enabled behaviour on an object active in a scene, or another component of such an object.
    // True when there was one.
    template <typename T, typename F>
    static bool Execute(GameObject* target, F&& call)
    {
        if (!target || target->IsDestroyed())
            return false;
        std::vector<Ref<T>> handlers;
        for (T* handler : target->GetComponents<T>()) {
            if (IsLiveHandler(dynamic_cast<const Component*>(handler)))
                handlers.emplace_back(handler);
        }
        for (const Ref<T>& handler : handlers) {
            // An earlier handler may have destroyed or disabled a later one.
            T* current = handler.Get();
            if (current && IsLiveHandler(dynamic_cast<const Component*>(current)))
                Guarded([&] { call(*current); });
        }
        return !handlers.empty();
    }

    // The object itself or its nearest ancestor with a live T handler; null when none.
    template <typename T>
    static GameObject* GetEventHandler(GameObject* target)
    {
        for (GameObject* object = target; object; object = Parent(*object)) {
            if (CanHandle<T>(*object))
                return object;
        }
        return nullptr;
    }

    // Execute on GetEventHandler<T>(root); returns the object that handled it, or null.
    template <typename T, typename F>
    static GameObject* ExecuteHierarchy(GameObject* root, F&& call)
    {
        GameObject* handler = GetEventHandler<T>(root);
        if (handler)
            Execute<T>(handler, call);
        return handler;
    }

    template <typename T>
    static bool CanHandle(const GameObject& object)
    {
        if (object.IsDestroyed())
            return false;
        for (T* handler : object.GetComponents<T>()) {
            if (IsLiveHandler(dynamic_cast<const Component*>(handler)))
                return true;
        }
        return false;
    }

private:
    static bool IsLiveHandler(const Component* component);
    static GameObject* Parent(const GameObject& object);
};

} // namespace engine
