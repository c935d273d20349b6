// Cloning hierarchies: objects and transforms first, then components with their fields, then re-pointing.
#include "engine/documents/instantiate.h"

#include "engine/documents/type_registry.h"
#include "engine/log.h"
#include "engine/rect_transform.h"
#include "engine/world.h"

#include <fmt/format.h>

#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Clones a hierarchy in passes over a copy that stays detached until the end. CloneHierarchy
// creates the objects and their still unfilled components, recording originals and copies in a
// CloneMap and the component pairs in a list. BuildClone walks that list once to copy values and
// once more to re-point handles. Both Instantiate overloads then set the root's pose and hand it
// to Adopt. Re-pointing has to wait for the full map, because a handle may lead to an object
// cloned later than its holder.
class CloneMap final : public ObjectRemap {
public:
    void Add(const Object* original, Object* clone) { m_map.emplace(original, clone); }
    Object* Find(const Object* original) const override
    {
        const auto found = m_map.find(original);
        return found == m_map.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<const Object*, Object*> m_map;
};

// A source component, its copy and their registered type, kept so that the later passes of
// BuildClone need no second lookup. The pointers own nothing.
struct ClonedComponent {
    const Component* original;
    Component* clone;
    const ComponentType* type;
};

// Null unless the original is a RectTransform, so the creating call is then given no ready-made
// transform. Only the rectangle's own layout values are set here; CopyLocalPose adds the pose
// later.
std::unique_ptr<Transform> CloneTransformKind(const Transform& original)
{
    const auto* rect = dynamic_cast<const RectTransform*>(&original);
    if (!rect)
        return nullptr;
    auto clone = std::make_unique<RectTransform>();
    clone->SetAnchorMin(rect->GetAnchorMin());
    clone->SetAnchorMax(rect->GetAnchorMax());
    clone->SetPivot(rect->GetPivot());
    clone->SetSizeDelta(rect->GetSizeDelta());
    return clone;
}

void CopyLocalPose(const Transform& from, Transform& to)
{
    to.SetLocalPosition(from.GetLocalPosition());
    to.SetLocalRotation(from.GetLocalRotation());
    to.SetLocalScale(from.GetLocalScale());
}

// The clone of `original` under `parent` (detached when null), without its children and without waking anything.
GameObject* CloneObject(const GameObject& original, Transform* parent, std::unique_ptr<GameObject>& detachedRoot,
                        CloneMap& map, std::vector<ClonedComponent>& components)
{
    const Transform& originalTransform = *original.GetTransform();
    GameObject* clone = nullptr;
    if (parent) {
        clone = detail::ObjectAccess::CreateWith(original.GetName(), parent, CloneTransformKind(originalTransform));
    } else {
        // Only the root takes this branch, so only its name gets the suffix; descendants keep
        // their names.
        detachedRoot = detail::ObjectAccess::CreateDetached(original.GetName() + "(Clone)",
                                                            CloneTransformKind(originalTransform));
        clone = detachedRoot.get();
    }
    // The object's own flag is copied, not its state in the hierarchy: a child that is off only
    // because its parent is off stays switched on in the clone.
    clone->SetActive(original.IsActiveSelf());
    clone->SetLayer(original.GetLayer());
    CopyLocalPose(originalTransform, *clone->GetTransform());
    map.Add(&original, clone);
    map.Add(&originalTransform, clone->GetTransform());

    // Starts at 1 because the transform was created with the object and is mapped above.
    for (std::size_t i = 1; i < original.GetComponentCount(); ++i) {
        const Component* component = original.GetComponentAtIndex(i);
        if (!component || component->IsDestroyed())
            continue;
        // Looks up the exact dynamic class, so a class derived from a registered one still needs
        // its own registration.
        const ComponentType* type = ComponentTypes::Find(std::type_index(typeid(*component)));
        if (!type) {
            Log::Warning(fmt::format("Instantiate: a component of '{0}' is of an unregistered type ({1}); the clone "
                                     "has none.",
                                     original.GetName(), ReadableTypeName(typeid(*component))));
            continue;
        }
        Component* copy = clone->AddComponent(type->Create());
        if (!copy)
            continue;
        // A component skipped above never gets here, so the map has no entry for it and a handle
        // to it keeps pointing at the original.
        map.Add(component, copy);
        components.push_back({component, copy, type});
    }
    return clone;
}

// Clones the hierarchy depth first in child order, without recursion: it may be tens of thousands deep.
std::unique_ptr<GameObject> CloneHierarchy(const GameObject& original, CloneMap& map,
                                           std::vector<ClonedComponent>& components)
{
    std::unique_ptr<GameObject> root;
    struct Pending {
        const GameObject* original;
        Transform* cloneParent;
    };
    // Only this first entry has a null parent, so `root` is assigned once, in the first round.
    std::vector<Pending> pending{{&original, nullptr}};
    while (!pending.empty()) {
        // Taken by value, since the entry is popped at once and the pushes below may move the
        // stack's storage.
        const Pending next = pending.back();
        pending.pop_back();
        GameObject* clone = CloneObject(*next.original, next.cloneParent, root, map, components);
        const Transform& transform = *next.original->GetTransform();
        // Pushed last to first so that they are popped in child order: children 0, 1, 2 go on as
        // 2, 1, 0, and 0 is cloned with its whole subtree before 1.
        for (std::size_t i = transform.GetChildCount(); i-- > 0;) {
            const Transform* child = transform.GetChild(i);
            if (child && !child->IsDestroyed())
                pending.push_back({child->GetGameObject(), clone->GetTransform()});
        }
    }
    return root;
}

// Builds the whole clone outside every scene, so its objects wake only once it is complete and placed.
std::unique_ptr<GameObject> BuildClone(const GameObject& original)
{
    CloneMap map;
    std::vector<ClonedComponent> components;
    std::unique_ptr<GameObject> root = CloneHierarchy(original, map, components);
    for (const ClonedComponent& component : components) {
        // An empty optional means there is no flag to carry over, and the clone keeps what its
        // factory gave it.
        if (const std::optional<bool> enabled = component.type->GetEnabled(*component.original))
            component.type->SetEnabled(*component.clone, *enabled);
        component.type->CopyFields(*component.original, *component.clone);
    }
    // The copied handles still lead into the original hierarchy at this point. Those found in the
    // map move to the copies and the rest stay as they are.
    for (const ClonedComponent& component : components)
        component.type->RemapFields(*component.clone, map);
    return root;
}

// Returns false only for a destroyed original. A destroyed parent is set to null in the caller's
// variable instead, so the pose code that follows treats the clone as a root.
bool CanClone(const GameObject& original, Transform*& parent)
{
    if (parent && parent->IsDestroyed()) {
        Log::Error(fmt::format("Instantiate: the parent of the clone of '{0}' is destroyed; it is made a root.",
                               original.GetName()));
        parent = nullptr;
    }
    if (original.IsDestroyed()) {
        Log::Error("Instantiate: the original is destroyed.");
        return false;
    }
    return true;
}

} // namespace

// Without worldPositionStays neither branch runs, and the root keeps the local pose that
// CloneObject copied.
GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays)
{
    if (!CanClone(original, parent))
        return nullptr;
    std::unique_ptr<GameObject> clone = BuildClone(original);
    Transform& transform = *clone->GetTransform();
    const Transform& source = *original.GetTransform();
    // Placed before it wakes, so Awake sees its final pose.
    if (parent && worldPositionStays) {
        const Vector3 scale = source.GetLossyScale();
        const Vector3 parentScale = parent->GetLossyScale();
        transform.SetLocalPosition(parent->InverseTransformPoint(source.GetPosition()));
        // Solves parent * local = source for the local rotation: with the parent turned 90 degrees
        // about an axis and the source 120 about the same one, local is 30.
        transform.SetLocalRotation(Quaternion::Inverse(parent->GetRotation()) * source.GetRotation());
        // Divides per axis: a world scale of 6 under a parent scale of 2 gives 3. Where the
        // parent's scale is 0 there is no quotient, and the axis keeps the world value.
        Vector3 local = scale;
        for (int axis = 0; axis < 3; ++axis) {
            if (parentScale[axis] != 0.0f)
                local[axis] = scale[axis] / parentScale[axis];
        }
        transform.SetLocalScale(local);
    } else if (!parent && worldPositionStays) {
        // A root's local pose is its world pose, so the source's world values replace the local
        // ones copied earlier, which differ when the original sits under a parent.
        transform.SetLocalPosition(source.GetPosition());
        transform.SetLocalRotation(source.GetRotation());
        transform.SetLocalScale(source.GetLossyScale());
    }
    // Ownership moves to Adopt here; the caller gets a plain pointer and must not delete it.
    return detail::ObjectAccess::Adopt(std::move(clone), parent);
}

// Only position and rotation are converted to the parent's space. The scale remains the original's
// local one, so a scaled parent also scales the clone.
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent)
{
    if (!CanClone(original, parent))
        return nullptr;
    std::unique_ptr<GameObject> clone = BuildClone(original);
    Transform& transform = *clone->GetTransform();
    if (parent) {
        transform.SetLocalPosition(parent->InverseTransformPoint(position));
        transform.SetLocalRotation(Quaternion::Inverse(parent->GetRotation()) * rotation);
    } else {
        transform.SetLocalPosition(position);
        transform.SetLocalRotation(rotation);
    }
    return detail::ObjectAccess::Adopt(std::move(clone), parent);
}

// Having no scene is the whole test, and a destroyed object gives false whatever its scene.
bool IsTemplateAsset(const GameObject& object) { return !object.IsDestroyed() && object.GetScene() == nullptr; }

} // namespace engine
