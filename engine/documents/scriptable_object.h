// ScriptableObject: the base of data assets (.asset files) whose "type" member names a registered class.
#pragma once

#include "engine/documents/type_registry.h"
#include "engine/object.h"

#include <string>

namespace engine {

// A class registered with ScriptableObjectTypes::Register<T>("Name") is made by .asset documents
// {"type": "Name", "name": ..., <its fields>...}; the asset's name defaults to the file name without extension.
class ScriptableObject : public Object {
public:
    ~ScriptableObject() override;

protected:
    ScriptableObject();
};

} // namespace engine
