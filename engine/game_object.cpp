// Game objects: creation, components, activation and destruction of whole subtrees.
#include "engine/game_object.h"

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/world.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

using detail::GetWorld;

GameObject::GameObject(std::string name, Scene* scene, std::unique_ptr<Transform> transform)
    : Object(std::move(name)), m_scene(scene)
{
    if (!transform)
        transform.reset(new Transform());
    // The raw pointer is taken before the move empties the unique_ptr. The transform goes in first
    // and so keeps index 0 among the components.
    transform->m_gameObject = this;
    m_transform = transform.get();
    m_components.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent)
{
    return CreateWith(std::move(name), parent, nullptr);
}

GameObject* GameObject::Find(std::string_view path)
{
    // For "Canvas/Panel/Button" the slash is at 6: the root must be named "Canvas", and
    // "Panel/Button" is looked up from its transform. Without a slash, npos makes substr take the
    // whole path as the root's name.
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (Scene* scene : SceneManager::GetAllScenes()) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            if (root->GetName() != rootName)
                continue;
            if (slash == std::string_view::npos)
                return root;
            // A root of the right name that lacks the rest of the path doesn't end the search:
            // another root may share its name and have the path.
            if (Transform* found = root->GetTransform()->Find(path.substr(slash + 1)))
                return found->GetGameObject();
        }
    }
    return nullptr;
}

Scene* GameObject::TargetScene(Transform* parent)
{
    // A child takes its parent's scene even when that is null, so whatever is built under a
    // detached object stays outside the scenes too.
    if (parent)
        return parent->GetGameObject()->m_scene;
    detail::World& world = GetWorld();
    return world.buildingScene ? world.buildingScene : &SceneManager::GetActiveScene();
}

GameObject* GameObject::CreateWith(std::string name, Transform* parent, std::unique_ptr<Transform> transform)
{
    if (parent && parent->IsDestroyed()) {
        Log::Error(fmt::format("GameObject '{0}': the parent is destroyed; it is made a root object.", name));
        parent = nullptr;
    }
    Scene* scene = TargetScene(parent);
    std::unique_ptr<GameObject> object(new GameObject(std::move(name), scene, std::move(transform)));
    GameObject* created = object.get();
    // Ownership passes to the parent's child list or the scene's roots here; from now on `created`
    // only observes.
    created->PlaceUnder(std::move(object), parent, scene);
    // No behaviour yet, so this only sets the flag.
    created->UpdateActiveInHierarchy();
    if (parent)
        parent->GetGameObject()->NotifyChildrenChanged();
    return created;
}

std::unique_ptr<GameObject> GameObject::CreateDetached(std::string name, std::unique_ptr<Transform> transform)
{
    return std::unique_ptr<GameObject>(new GameObject(std::move(name), nullptr, std::move(transform)));
}

GameObject* GameObject::Adopt(std::unique_ptr<GameObject> root, Transform* parent)
{
    if (parent && parent->IsDestroyed())
        parent = nullptr;
    GameObject* adopted = root.get();
    // Waking runs behaviours' code, which may destroy the adopted object, so each later step asks
    // this reference first.
    Ref<GameObject> alive(adopted);
    adopted->PlaceUnder(std::move(root), parent, TargetScene(parent));
    adopted->UpdateActiveInHierarchy();
    // The update above refreshes only objects whose active flag changed. Flags start true, so
    // under an active parent none does, and the whole subtree needs this pass to wake in its new
    // scene.
    if (alive)
        adopted->RefreshSubtree();
    if (parent && alive)
        parent->GetGameObject()->NotifyChildrenChanged();
    return alive.Get();
}

void GameObject::SetActive(bool active)
{
    if (IsDestroyed() || m_activeSelf == active)
        return;
    m_activeSelf = active;
    UpdateActiveInHierarchy();
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component)
{
    if (!component)
        return nullptr;
    if (IsDestroyed()) {
        Log::Error(fmt::format("Cannot add a component to '{0}': the object is destroyed.", GetName()));
        return nullptr;
    }
    // The template overload rejects transforms at compile time; here the type is known only at run
    // time. The cast also catches classes derived from Transform. A refused component is freed
    // with its unique_ptr on return.
    if (dynamic_cast<Transform*>(component.get())) {
        Log::Error(fmt::format("Cannot add a second transform to '{0}'.", GetName()));
        return nullptr;
    }
    Component* added = component.get();
    added->m_gameObject = this;
    m_components.push_back(std::move(component));
    if (auto* behaviour = dynamic_cast<Behaviour*>(added)) {
        detail::RegisterBehaviour(*behaviour);
        // Refresh may wake the behaviour, and its code may destroy it; the reference then yields
        // null instead of a stale pointer. The component is already listed and linked to its
        // object, so that code can use both.
        Ref<Component> alive(added);
        behaviour->Refresh();
        return alive.Get();
    }
    return added;
}

// Passing keeps a reference to `is`, so the matcher must not outlive this call.
Component* GameObject::GetComponent(const ComponentTest& is) const { return FindComponent(Passing(is)); }

Component* GameObject::GetComponentInParent(const ComponentTest& is, bool includeInactive) const
{
    return FindInParent(Passing(is), includeInactive);
}

Component* GameObject::GetComponentInChildren(const ComponentTest& is, bool includeInactive) const
{
    return FindInChildren(Passing(is), includeInactive);
}

std::vector<Component*> GameObject::GetComponents(const ComponentTest& is) const
{
    std::vector<Component*> found;
    CollectComponents(Passing(is), found);
    return found;
}

std::vector<Component*> GameObject::GetComponentsInParent(const ComponentTest& is, bool includeInactive) const
{
    std::vector<Component*> found;
    CollectInParent(Passing(is), found, includeInactive);
    return found;
}

std::vector<Component*> GameObject::GetComponentsInChildren(const ComponentTest& is, bool includeInactive) const
{
    std::vector<Component*> found;
    CollectInChildren(Passing(is), found, includeInactive);
    return found;
}

std::size_t GameObject::GetComponentCount() const { return m_components.size(); }

Component* GameObject::GetComponentAtIndex(std::size_t index) const
{
    return index < m_components.size() ? m_components[index].get() : nullptr;
}

const GameObject* GameObject::GetParentObject() const
{
    return m_transform->m_parent ? m_transform->m_parent->GetGameObject() : nullptr;
}

// The list that owns this object: the parent transform's children, or the scene's roots. Null for
// a detached root, whose unique_ptr the caller holds.
std::vector<std::unique_ptr<GameObject>>* GameObject::OwnerList() const
{
    if (m_transform->m_parent)
        return &m_transform->m_parent->m_children;
    return m_scene ? &m_scene->m_roots : nullptr;
}

std::unique_ptr<GameObject> GameObject::TakeFromOwner()
{
    std::vector<std::unique_ptr<GameObject>>* list = OwnerList();
    if (!list)
        return nullptr;
    auto found = std::find_if(list->begin(), list->end(), [this](const auto& entry) { return entry.get() == this; });
    if (found == list->end())
        return nullptr;
    // Moved out before the erase, which would otherwise delete the object. The parent link is
    // cleared only afterwards, because OwnerList reads it to choose the list.
    std::unique_ptr<GameObject> self = std::move(*found);
    list->erase(found);
    m_transform->m_parent = nullptr;
    m_transform->InvalidateWorld();
    return self;
}

// Links the object to its new parent and scene, then hands ownership to the matching list, at its
// end, so it becomes the last sibling. The active flags are left as they were; callers refresh
// them or the behaviours afterwards.
void GameObject::PlaceUnder(std::unique_ptr<GameObject> self, Transform* parent, Scene* scene)
{
    m_transform->m_parent = parent;
    m_transform->InvalidateWorld();
    if (scene != m_scene)
        SetSceneOfSubtree(scene);
    if (!self)
        return;
    if (parent)
        parent->m_children.push_back(std::move(self));
    else if (scene)
        scene->m_roots.push_back(std::move(self));
}

void GameObject::SetSceneOfSubtree(Scene* scene)
{
    WalkSubtree(*this, [scene](GameObject& object) {
        object.m_scene = scene;
        return Walk::Descend;
    });
}

void GameObject::MoveToScene(Scene& scene)
{
    // Must come before PlaceUnder: the old root list is found through m_scene, which PlaceUnder
    // overwrites.
    std::unique_ptr<GameObject> self = TakeFromOwner();
    PlaceUnder(std::move(self), nullptr, &scene);
    // Leaving a scene that is still being built wakes the objects now.
    RefreshSubtree();
}

void GameObject::UpdateActiveInHierarchy()
{
    std::vector<Ref<GameObject>> changed;
    // Only a changed object can change its children, so the walk stops where nothing changes.
    WalkSubtree(*this, [&changed](GameObject& object) {
        const GameObject* parent = object.GetParentObject();
        const bool active = object.m_activeSelf && (!parent || parent->m_activeInHierarchy);
        // Say A is switched off with children B, active, and C, switched off itself. A and B
        // change and are recorded; C was already inactive in the hierarchy, so it and its
        // descendants are skipped.
        if (active == object.m_activeInHierarchy)
            return Walk::Skip;
        object.m_activeInHierarchy = active;
        changed.emplace_back(&object);
        return Walk::Descend;
    });
    // Behaviours run only after the walk, when every flag is settled. Their code may reshape the
    // hierarchy, which would invalidate the raw pointers the walk keeps.
    for (const Ref<GameObject>& object : changed) {
        if (GameObject* live = object.Get())
            live->RefreshBehaviours();
    }
}

void GameObject::RefreshBehaviours()
{
    // A copy, because Refresh may run code that adds components and so reallocates m_components
    // during the loop.
    std::vector<Ref<Behaviour>> behaviours;
    for (const auto& component : m_components) {
        if (auto* behaviour = dynamic_cast<Behaviour*>(component.get()))
            behaviours.emplace_back(behaviour);
    }
    for (const Ref<Behaviour>& behaviour : behaviours) {
        if (Behaviour* live = behaviour.Get())
            live->Refresh();
    }
}

std::vector<Ref<GameObject>> GameObject::SubtreeRefs()
{
    std::vector<Ref<GameObject>> objects;
    WalkSubtree(*this, [&objects](GameObject& object) {
        objects.emplace_back(&object);
        return Walk::Descend;
    });
    return objects;
}

void GameObject::RefreshSubtree()
{
    // Works from a snapshot: objects destroyed by an earlier refresh are passed over, and ones
    // created meanwhile aren't visited.
    for (const Ref<GameObject>& object : SubtreeRefs()) {
        if (GameObject* live = object.Get())
            live->RefreshBehaviours();
    }
}

void GameObject::CallLiveBehaviours(void (*call)(Behaviour&))
{
    std::vector<Ref<Behaviour>> behaviours;
    for (const auto& component : m_components) {
        auto* behaviour = dynamic_cast<Behaviour*>(component.get());
        if (behaviour && detail::BehaviourAccess::IsLive(*behaviour))
            behaviours.emplace_back(behaviour);
    }
    for (const Ref<Behaviour>& behaviour : behaviours) {
        if (Behaviour* live = behaviour.Get())
            call(*live);
    }
}

void GameObject::NotifyChildrenChanged() { CallLiveBehaviours(&detail::BehaviourAccess::CallOnTransformChildrenChanged); }

void GameObject::NotifyParentChanged()
{
    // The objects are fixed at the start, but each one's live behaviours are gathered only when
    // its turn comes, after the calls on the objects before it.
    for (const Ref<GameObject>& object : SubtreeRefs()) {
        if (GameObject* live = object.Get())
            live->CallLiveBehaviours(&detail::BehaviourAccess::CallOnTransformParentChanged);
    }
}

// Only marks; the objects and components stay allocated. Components destroyed earlier are skipped,
// so none is marked twice.
void GameObject::MarkSubtreeDestroyed()
{
    WalkSubtree(*this, [](GameObject& object) {
        object.MarkDestroyed();
        for (const auto& component : object.m_components) {
            if (component->IsDestroyed())
                continue;
            if (auto* behaviour = dynamic_cast<Behaviour*>(component.get()))
                behaviour->MarkBehaviourDestroyed();
            detail::ObjectAccess::MarkDestroyed(*component);
        }
        return Walk::Descend;
    });
}

void GameObject::OnDestroyRequested(bool immediate)
{
    // Remembered now because TakeFromOwner clears the link. The subtree is marked before the
    // parent is notified, so its callbacks already find these objects destroyed and detached.
    Ref<Transform> parent(m_transform->m_parent);
    MarkSubtreeDestroyed();
    std::unique_ptr<GameObject> self = TakeFromOwner();
    if (Transform* formerParent = parent.Get())
        formerParent->GetGameObject()->NotifyChildrenChanged();
    // A deferred destroy parks the object in the graveyard, which keeps its memory valid for code
    // still running on it.
    if (!immediate || detail::IsTearingDown()) {
        if (self)
            GetWorld().graveyard.push_back(std::move(self));
        return;
    }
    // On the immediate path `self` still owns the object, so it stays valid through the teardown
    // and is freed, along with its subtree, when this function returns.
    detail::CarryOutDestroysWithin(*this);
    OnTearDown();
}

void GameObject::OnTearDown()
{
    // Parents are torn down before their children, and each object's components in the order they
    // were added, the transform first.
    WalkSubtree(*this, [](GameObject& object) {
        for (const auto& component : object.m_components)
            detail::ObjectAccess::TearDown(*component);
        return Walk::Descend;
    });
}

} // namespace engine
