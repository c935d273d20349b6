// The base of data assets.
#include "engine/documents/scriptable_object.h"

namespace engine {

ScriptableObject::ScriptableObject() : Object(std::string()) {}

ScriptableObject::~ScriptableObject() = default;

} // namespace engine
