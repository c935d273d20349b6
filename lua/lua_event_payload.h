// What a UI event hands to Lua beside the instance: nothing, a boolean, a text or an engine object (pointer data,
// a collider, an animator). Lua gets nil, the boolean, the string or the object's userdata.
#pragma once

#include "engine/object.h"

#include <string>
#include <variant>

namespace Corvane::LuaUtil {

using EventPayload = std::variant<std::monostate, bool, std::string, engine::Object*>;

} // namespace Corvane::LuaUtil
