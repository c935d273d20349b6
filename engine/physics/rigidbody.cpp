// Rigid bodies: the kinematic flag.
#include "engine/physics/rigidbody.h"

namespace engine {

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() = default;

void Rigidbody::Reflect(FieldList<Rigidbody>& fields) { fields.Add("isKinematic", &Rigidbody::m_isKinematic); }

} // namespace engine
