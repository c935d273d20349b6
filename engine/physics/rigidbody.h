// Rigidbody: marks the colliders on its object and below as moving ones, so they report contacts; nothing is
// simulated: code and animation move the transforms.
#pragma once

#include "engine/component.h"
#include "engine/documents/field_list.h"

namespace engine {

// Contacts need a rigid body on at least one side. Triggers report whenever one side has any; solid collisions need
// a side whose body is not kinematic.
class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    bool IsKinematic() const { return m_isKinematic; }
    void SetIsKinematic(bool kinematic) { m_isKinematic = kinematic; }

    // "isKinematic". Registered as "Rigidbody".
    static void Reflect(FieldList<Rigidbody>& fields);

private:
    bool m_isKinematic = false;
};

} // namespace engine
