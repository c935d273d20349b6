// GameObject: a named, activatable holder of ordered components, placed in a scene through its Transform.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Behaviour;
class Scene;

class GameObject final : public Object {
public:
    // A new active object: under `parent`, or a root of the active scene (of the scene being built, during a load).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // The object at a '/'-separated path of names from a scene root, the root's name first ("Canvas/Panel/Button"),
    // inactive ones included: the first match over the loaded scenes in load order, then the surviving one. Null when
    // there is none.
    static GameObject* Find(std::string_view path);

    ~GameObject() override;

    Transform* GetTransform() const { return m_transform; }
    Scene* GetScene() const { return m_scene; }

    bool IsActiveSelf() const { return m_activeSelf; }
    // Active itself and every ancestor active.
    bool IsActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    int GetLayer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }

    // The new component wakes at once when the object is active in the hierarchy. Null when the object is destroyed
    // (an error is logged) or when the component destroyed itself while waking.
    template <typename T, typename... Args>
        requires std::derived_from<T, Component>
    T* AddComponent(Args&&... args)
    {
        static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one transform");
        return dynamic_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    // The first component that is a T (the type itself, a base or an interface).
    template <typename T>
    T* GetComponent() const
    {
        if constexpr (std::is_same_v<T, Transform>)
            return IsDestroyed() ? nullptr : m_transform;
        else
            return FindComponent(As<T>);
    }

    template <typename T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> found;
        CollectComponents(As<T>, found);
        return found;
    }

    template <typename T>
        requires std::derived_from<T, Component> && std::default_initializable<T>
    T* GetOrAddComponent()
    {
        if (T* existing = GetComponent<T>())
            return existing;
        return AddComponent<T>();
    }

    // This object, then its parents, nearest first. Without includeInactive, objects inactive in the hierarchy are
    // skipped.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const
    {
        return FindInParent(As<T>, includeInactive);
    }

    template <typename T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const
    {
        std::vector<T*> found;
        CollectInParent(As<T>, found, includeInactive);
        return found;
    }

    // This object and its descendants, depth first in child order. Without includeInactive, a subtree whose root is
    // inactive in the hierarchy is skipped.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const
    {
        return FindInChildren(As<T>, includeInactive);
    }

    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> found;
        CollectInChildren(As<T>, found, includeInactive);
        return found;
    }
    // The same into a list the caller keeps, emptied first, so a search repeated every frame allocates nothing once
    // the list has its room.
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& results, bool includeInactive = false) const
    {
        results.clear();
        CollectInChildren(As<T>, results, includeInactive);
    }

    // The same lookups for a type known only at run time (by its registration, or by a script's class): `is` tells
    // whether a component is one. The transform is a component like the others here.
    using ComponentTest = std::function<bool(const Component&)>;
    Component* GetComponent(const ComponentTest& is) const;
    std::vector<Component*> GetComponents(const ComponentTest& is) const;
    Component* GetComponentInParent(const ComponentTest& is, bool includeInactive = false) const;
    std::vector<Component*> GetComponentsInParent(const ComponentTest& is, bool includeInactive = false) const;
    Component* GetComponentInChildren(const ComponentTest& is, bool includeInactive = false) const;
    std::vector<Component*> GetComponentsInChildren(const ComponentTest& is, bool includeInactive = false) const;

    // Every component, the transform first, in the order they were added.
    std::size_t GetComponentCount() const;
    Component* GetComponentAtIndex(std::size_t index) const; // null when out of range

    // Destroys the first T (deferred, like Object::Destroy). False when there is none.
    template <typename T>
        requires std::derived_from<T, Component>
    bool RemoveComponent()
    {
        T* found = GetComponent<T>();
        if (!found)
            return false;
        Object::Destroy(found);
        return true;
    }

private:
    friend class Component;
    friend class Transform;
    friend class Behaviour;
    friend class Scene;
    friend class SceneManager;
    friend class RectTransform;
    friend struct detail::ObjectAccess;

    GameObject(std::string name, Scene* scene, std::unique_ptr<Transform> transform);

    // Create with a transform of a given kind (a RectTransform for UI objects).
    static GameObject* CreateWith(std::string name, Transform* parent, std::unique_ptr<Transform> transform);
    // An object outside every scene, owned by the caller: it never wakes. Its children are made under its transform.
    static std::unique_ptr<GameObject> CreateDetached(std::string name, std::unique_ptr<Transform> transform);
    // Places a detached root under `parent` (or as a root of the scene GameObject::Create would use) and wakes it.
    static GameObject* Adopt(std::unique_ptr<GameObject> root, Transform* parent);
    // The scene a new object under `parent` belongs to.
    static Scene* TargetScene(Transform* parent);

    void OnDestroyRequested(bool immediate) override;
    void OnTearDown() override;

    const GameObject* GetParentObject() const;

    enum class Walk { Descend, Skip, Stop };
    // Visits `root` and its descendants depth first in child order; `visit` says whether to go into the children of
    // the object it was given, to skip them, or to stop. No recursion: a hierarchy may be tens of thousands deep.
    template <typename Node, typename Visit>
    static void WalkSubtree(Node& root, Visit&& visit)
    {
        std::vector<Node*> pending{&root};
        while (!pending.empty()) {
            Node* object = pending.back();
            pending.pop_back();
            const Walk step = visit(*object);
            if (step == Walk::Stop)
                return;
            if (step == Walk::Skip)
                continue;
            const auto& children = object->m_transform->m_children;
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                pending.push_back(child->get());
        }
    }

    // A match turns a component into the result type, or null when it is not one.
    template <typename T>
    static T* As(Component* component)
    {
        return dynamic_cast<T*>(component);
    }
    static auto Passing(const ComponentTest& is)
    {
        return [&is](Component* component) -> Component* { return is(*component) ? component : nullptr; };
    }

    template <typename Match>
    auto FindComponent(Match&& match) const -> decltype(match(nullptr))
    {
        for (const auto& component : m_components) {
            if (component->IsDestroyed())
                continue;
            if (auto* found = match(component.get()))
                return found;
        }
        return nullptr;
    }

    template <typename Match, typename T>
    void CollectComponents(Match&& match, std::vector<T*>& found) const
    {
        for (const auto& component : m_components) {
            if (component->IsDestroyed())
                continue;
            if (T* matched = match(component.get()))
                found.push_back(matched);
        }
    }

    template <typename Match>
    auto FindInParent(Match&& match, bool includeInactive) const -> decltype(match(nullptr))
    {
        for (const GameObject* object = this; object; object = object->GetParentObject()) {
            if (!includeInactive && !object->m_activeInHierarchy)
                continue;
            if (auto* found = object->FindComponent(match))
                return found;
        }
        return nullptr;
    }

    template <typename Match, typename T>
    void CollectInParent(Match&& match, std::vector<T*>& found, bool includeInactive) const
    {
        for (const GameObject* object = this; object; object = object->GetParentObject()) {
            if (includeInactive || object->m_activeInHierarchy)
                object->CollectComponents(match, found);
        }
    }

    template <typename Match>
    auto FindInChildren(Match&& match, bool includeInactive) const -> decltype(match(nullptr))
    {
        decltype(match(nullptr)) found = nullptr;
        WalkSubtree(*this, [&match, &found, includeInactive](const GameObject& object) {
            if (!includeInactive && !object.m_activeInHierarchy)
                return Walk::Skip;
            found = object.FindComponent(match);
            return found ? Walk::Stop : Walk::Descend;
        });
        return found;
    }

    template <typename Match, typename T>
    void CollectInChildren(Match&& match, std::vector<T*>& found, bool includeInactive) const
    {
        WalkSubtree(*this, [&match, &found, includeInactive](const GameObject& object) {
            if (!includeInactive && !object.m_activeInHierarchy)
                return Walk::Skip;
            object.CollectComponents(match, found);
            return Walk::Descend;
        });
    }

    // Hierarchy bookkeeping (game_object.cpp).
    std::vector<std::unique_ptr<GameObject>>* OwnerList() const;
    std::unique_ptr<GameObject> TakeFromOwner();
    void PlaceUnder(std::unique_ptr<GameObject> self, Transform* parent, Scene* scene);
    void SetSceneOfSubtree(Scene* scene);
    void MoveToScene(Scene& scene); // a root only
    void UpdateActiveInHierarchy();
    void RefreshSubtree();
    void RefreshBehaviours();
    void MarkSubtreeDestroyed();
    void NotifyChildrenChanged();
    // OnTransformParentChanged on this object and every descendant.
    void NotifyParentChanged();
    // `call` on each behaviour live when the call begins that is still alive when its turn comes.
    void CallLiveBehaviours(void (*call)(Behaviour&));
    std::vector<Ref<GameObject>> SubtreeRefs();

    std::vector<std::unique_ptr<Component>> m_components;
    Transform* m_transform = nullptr;
    Scene* m_scene = nullptr;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    int m_layer = 0;
};

} // namespace engine
