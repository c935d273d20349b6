// Transforms: world and local placement, and moving objects within the hierarchy.
#include "engine/transform.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

Transform::Transform() = default;

Transform::~Transform() = default;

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
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const auto& child : current->m_children) {
            if (child->GetName() == name) {
                next = child->GetTransform();
                break;
            }
        }
        current = next;
    }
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
    if (IsDestroyed() || parent == m_parent)
        return;
    if (parent && parent->IsDestroyed()) {
        Log::Error(fmt::format("Cannot move '{0}' under a destroyed parent.", GetName()));
        return;
    }
    if (parent && parent->IsChildOf(this)) {
        Log::Error(fmt::format("Cannot move '{0}' under itself or one of its descendants.", GetName()));
        return;
    }
    GameObject* object = GetGameObject();
    if (!object->OwnerList()) {
        Log::Error(fmt::format("'{0}' belongs to a loaded asset and cannot be moved.", GetName()));
        return;
    }
    const Vector3 position = GetPosition();
    const Quaternion rotation = GetRotation();
    const Vector3 scale = GetLossyScale();
    Ref<Transform> self(this);
    Ref<Transform> formerParent(m_parent);
    Ref<Transform> newParent(parent);

    Scene* scene = parent ? parent->GetGameObject()->GetScene() : object->GetScene();
    const bool sceneChanged = scene != object->GetScene();
    object->PlaceUnder(object->TakeFromOwner(), parent, scene);
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        const Vector3 parentScale = parent ? parent->GetLossyScale() : Vector3::One();
        for (int axis = 0; axis < 3; ++axis) {
            if (parentScale[axis] != 0.0f)
                m_localScale[axis] = scale[axis] / parentScale[axis];
        }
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
    std::unique_ptr<GameObject> moving = std::move((*list)[from]);
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(from));
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
    if (m_parent)
        m_parent->GetGameObject()->NotifyChildrenChanged();
}

void Transform::SetAsLastSibling()
{
    if (const auto* list = GetGameObject()->OwnerList(); list && !list->empty())
        SetSiblingIndex(list->size() - 1);
}

Vector3 Transform::GetPosition() const { return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition; }

void Transform::SetPosition(const Vector3& position)
{
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(position) : position;
}

Quaternion Transform::GetRotation() const
{
    return m_parent ? Quaternion(m_parent->GetRotation() * m_localRotation) : m_localRotation;
}

void Transform::SetRotation(const Quaternion& rotation)
{
    m_localRotation = m_parent ? Quaternion(Quaternion::Inverse(m_parent->GetRotation()) * rotation) : rotation;
}

Vector3 Transform::GetLossyScale() const
{
    return m_parent ? Vector3::Scale(m_parent->GetLossyScale(), m_localScale) : m_localScale;
}

Matrix4x4 Transform::GetLocalToWorldMatrix() const
{
    const Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    return m_parent ? Matrix4x4(m_parent->GetLocalToWorldMatrix() * local) : local;
}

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
