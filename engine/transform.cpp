// Transforms: world and local placement, and moving objects within the hierarchy.
#include "engine/transform.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace engine {

// Places objects in the world and moves them within the hierarchy. Each transform stores local
// values and owns its child objects, while its world placement is a cache that World fills on
// demand and InvalidateWorld drops for the whole subtree. The world getters and setters go through
// that cache, and the setters turn world values into local ones using the parent's placement.
// SetParent and SetSiblingIndex change the owning lists first and send notifications only once the
// hierarchy is consistent again.
Transform::Transform() = default;

Transform::~Transform()
{
    // The descendants are taken out level by level and destroyed from the deepest level up, each with no children
    // left, so no destructor recurses into a hierarchy of any depth.
    std::vector<std::unique_ptr<GameObject>> descendants = std::move(m_children);
    // The list grows while it is walked, so the loop goes by index and reads the size again each
    // time; appending may reallocate and would break iterators. Parents always come before their
    // children in it.
    for (std::size_t i = 0; i < descendants.size(); ++i) {
        std::vector<std::unique_ptr<GameObject>>& children = descendants[i]->GetTransform()->m_children;
        std::move(children.begin(), children.end(), std::back_inserter(descendants));
        // The move leaves null pointers behind; clearing them leaves the transform with no
        // children when it is destroyed.
        children.clear();
    }
    // Popping from the back fixes the order as deepest first, which the vector's own destructor
    // does not promise.
    while (!descendants.empty())
        descendants.pop_back();
}

void Transform::SetLocalPosition(const Vector3& position)
{
    m_localPosition = position;
    InvalidateWorld();
}

void Transform::SetLocalRotation(const Quaternion& rotation)
{
    m_localRotation = rotation;
    InvalidateWorld();
}

void Transform::SetLocalScale(const Vector3& scale)
{
    m_localScale = scale;
    InvalidateWorld();
}

void Transform::InvalidateWorld()
{
    // An invalid placement has no valid one below it, so there is nothing left to mark. This holds
    // because World validates ancestors before descendants.
    if (!m_worldValid)
        return;
    std::vector<Transform*> pending{this};
    while (!pending.empty()) {
        Transform* transform = pending.back();
        pending.pop_back();
        transform->m_worldValid = false;
        for (const auto& child : transform->m_children) {
            if (Transform* childTransform = child->GetTransform(); childTransform->m_worldValid)
                pending.push_back(childTransform);
        }
    }
}

const Transform::WorldPlacement& Transform::World() const
{
    if (m_worldValid)
        return m_world;
    std::vector<const Transform*> pending;
    // Collects the invalid transforms from this one upwards and stops at the first valid ancestor,
    // whose own ancestors must be valid too.
    for (const Transform* t = this; t && !t->m_worldValid; t = t->m_parent)
        pending.push_back(t);
    // Runs from the topmost collected transform down, so the parent's m_world is up to date when a
    // child reads it. With a valid root, A under it and B under A, pending is B, A and the loop
    // computes A, then B.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        const Transform& t = **it;
        const Matrix4x4 local = Matrix4x4::TRS(t.m_localPosition, t.m_localRotation, t.m_localScale);
        if (const Transform* parent = t.m_parent) {
            const WorldPlacement& above = parent->m_world;
            // The lossy scale is multiplied axis by axis and ignores rotation: 2 above and 3 here
            // give 6. The matrix, in contrast, carries any skew that rotated, unevenly scaled
            // parents cause.
            t.m_world = {Matrix4x4(above.localToWorld * local), Quaternion(above.rotation * t.m_localRotation),
                         Vector3::Scale(above.lossyScale, t.m_localScale)};
        } else {
            t.m_world = {local, t.m_localRotation, t.m_localScale};
        }
        t.m_worldValid = true;
    }
    return m_world;
}

Transform* Transform::GetChild(std::size_t index) const
{
    if (index >= m_children.size()) {
        Log::Error(fmt::format("Child index {0} of '{1}' is out of range ({2} children).", index, GetName(),
                               m_children.size()));
        return nullptr;
    }
    return m_children[index]->GetTransform();
}

Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (current && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        // Cuts off the name just read: "a/b" leaves "b", and both "a" and "a/" leave an empty
        // path, which ends the loop at "a".
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const auto& child : current->m_children) {
            // The first child with the name is taken and the search never goes back. If two
            // children are named "a" and only the second has a "b", "a/b" finds nothing.
            if (child->GetName() == name) {
                next = child->GetTransform();
                break;
            }
        }
        current = next;
    }
    // An empty path leaves current at this transform, which is not below itself, so the answer is
    // null.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

Transform* Transform::GetRoot()
{
    Transform* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

bool Transform::IsChildOf(const Transform* ancestor) const
{
    for (const Transform* t = this; t; t = t->m_parent) {
        if (t == ancestor)
            return true;
    }
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    // Asking for the current parent changes nothing, not even the sibling order.
    if (IsDestroyed() || parent == m_parent)
        return;
    if (parent && parent->IsDestroyed()) {
        Log::Error(fmt::format("Cannot move '{0}' under a destroyed parent.", GetName()));
        return;
    }
    // Only an object with children can be moved under one of its descendants.
    if (parent && (parent == this || (!m_children.empty() && parent->IsChildOf(this)))) {
        Log::Error(fmt::format("Cannot move '{0}' under itself or one of its descendants.", GetName()));
        return;
    }
    GameObject* object = GetGameObject();
    if (!object->OwnerList()) {
        Log::Error(fmt::format("'{0}' belongs to a loaded asset and cannot be moved.", GetName()));
        return;
    }
    // The world values have to be read before the move, since afterwards they would be computed
    // from the new parent.
    const Vector3 position = GetPosition();
    const Quaternion rotation = GetRotation();
    const Vector3 scale = GetLossyScale();
    // The calls after the move can run code that destroys any of these three objects, so each is
    // checked through its Ref before it is used again.
    Ref<Transform> self(this);
    Ref<Transform> formerParent(m_parent);
    Ref<Transform> newParent(parent);

    // Without a parent the object stays in its own scene and becomes a root there; otherwise it
    // joins the parent's scene.
    Scene* scene = parent ? parent->GetGameObject()->GetScene() : object->GetScene();
    const bool sceneChanged = scene != object->GetScene();
    object->PlaceUnder(object->TakeFromOwner(), parent, scene);
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        const Vector3 parentScale = parent ? parent->GetLossyScale() : Vector3::One();
        Vector3 local = m_localScale;
        for (int axis = 0; axis < 3; ++axis) {
            // Divides the parent's scale out of the old world scale: 6 under a parent of 2 gives a
            // local 3. On an axis where the parent's scale is zero no local value could restore
            // it, so the present one is kept.
            if (parentScale[axis] != 0.0f)
                local[axis] = scale[axis] / parentScale[axis];
        }
        SetLocalScale(local);
    }

    object->UpdateActiveInHierarchy();
    if (sceneChanged && self)
        object->RefreshSubtree();
    if (Transform* former = formerParent.Get())
        former->GetGameObject()->NotifyChildrenChanged();
    if (Transform* current = newParent.Get())
        current->GetGameObject()->NotifyChildrenChanged();
    if (self)
        object->NotifyParentChanged();
}

std::size_t Transform::GetSiblingIndex() const
{
    const std::vector<std::unique_ptr<GameObject>>* list = GetGameObject()->OwnerList();
    if (!list)
        return 0;
    const auto found = std::find_if(list->begin(), list->end(),
                                    [this](const auto& entry) { return entry->GetTransform() == this; });
    // An entry that is not in the list gives the list's size, which SetSiblingIndex checks for
    // before it moves anything.
    return static_cast<std::size_t>(found - list->begin());
}

void Transform::SetSiblingIndex(std::size_t index)
{
    // A destroyed subtree is being torn down child by child; reordering it would skip or repeat a child.
    if (IsDestroyed())
        return;
    std::vector<std::unique_ptr<GameObject>>* list = GetGameObject()->OwnerList();
    if (!list || list->empty())
        return;
    const std::size_t from = GetSiblingIndex();
    const std::size_t to = std::min(index, list->size() - 1);
    if (from == to || from >= list->size())
        return;
    // The owner is taken out first, so that erase destroys an empty pointer and not the game
    // object.
    std::unique_ptr<GameObject> moving = std::move((*list)[from]);
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(from));
    // The target counts in the list after the removal, so it is the final index. Moving A to 2 in
    // A, B, C, D leaves B, C, D after the erase and B, C, A, D after the insert.
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
    if (m_parent)
        m_parent->GetGameObject()->NotifyChildrenChanged();
}

void Transform::SetAsLastSibling()
{
    if (const auto* list = GetGameObject()->OwnerList(); list && !list->empty())
        SetSiblingIndex(list->size() - 1);
}

// Needs only the parent's placement, so moving this object does not force its own matrix to be
// rebuilt just to read the position.
Vector3 Transform::GetPosition() const { return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition; }

void Transform::SetPosition(const Vector3& position)
{
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(position) : position);
}

Quaternion Transform::GetRotation() const { return World().rotation; }

void Transform::SetRotation(const Quaternion& rotation)
{
    // World rotation is the parent's times the local one, so the parent's inverse goes on the
    // left; swapping the factors would give a different rotation.
    SetLocalRotation(m_parent ? Quaternion(Quaternion::Inverse(m_parent->GetRotation()) * rotation) : rotation);
}

Vector3 Transform::GetLossyScale() const { return World().lossyScale; }

Matrix4x4 Transform::GetLocalToWorldMatrix() const { return World().localToWorld; }

// The inverse is not cached and is computed on every call, including each InverseTransformPoint.
Matrix4x4 Transform::GetWorldToLocalMatrix() const { return GetLocalToWorldMatrix().Inverse(); }

Vector3 Transform::TransformPoint(const Vector3& point) const { return GetLocalToWorldMatrix().MultiplyPoint3x4(point); }

Vector3 Transform::InverseTransformPoint(const Vector3& point) const
{
    return GetWorldToLocalMatrix().MultiplyPoint3x4(point);
}

Vector3 Transform::TransformDirection(const Vector3& direction) const { return GetRotation() * direction; }

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const
{
    return Quaternion::Inverse(GetRotation()) * direction;
}

} // namespace engine
