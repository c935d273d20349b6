// Typed views of the Lua functions through which host components call the Lua program's methods.
#pragma once

#include "lua_interop/invoke.h"

#include <functional>

namespace engine {
class GameObject;
}

namespace Corvane::LuaUtil {

// A class's "new"(engine object): the new instance, or whatever "new" returned (checked by the caller).
using LuaBindingClassNew = std::function<interop::Value(engine::GameObject*)>;
// A method called with the instance only: "awake", "start", "recycle", "destroy", "enable", "disable".
using LuaEventFunction = std::function<void(interop::Table)>;

} // namespace Corvane::LuaUtil
