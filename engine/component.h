// Component: a part of a game object, owned by it, sharing its name.
#pragma once

#include "engine/object.h"

#include <string>

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    // Never null while the component exists (also while it is being torn down).
    GameObject* GetGameObject() const { return m_gameObject; }
    Transform* GetTransform() const;

    // A component's name is its game object's.
    const std::string& GetName() const override;
    void SetName(std::string name) override;

protected:
    Component();

    void OnDestroyRequested(bool immediate) override;

private:
    friend class GameObject;

    GameObject* m_gameObject = nullptr;
};

} // namespace engine
