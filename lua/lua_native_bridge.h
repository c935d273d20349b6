// The native functions the host puts into the Lua environment: log redirection and the built-in modules.
#pragma once

#include <string>

struct lua_State;

namespace Corvane {

class LuaNativeBridge {
public:
    LuaNativeBridge() = delete;

    // Sets the Lua globals "print", "warn" and "error" to PrintI, PrintW and PrintE. Throws
    // InvalidOperationException when a global cannot be set.
    static void OverrideLogFunction(lua_State* L);

    // Each writes its arguments, through tostring and joined by four spaces, to the engine log at info, warning
    // and error level. PrintE appends a line feed and returns normally: error logs and does not interrupt.
    static int PrintI(lua_State* L);
    static int PrintW(lua_State* L);
    static int PrintE(lua_State* L);

    // Built-in module openers: "chronos" (returns 1) and "cjson" (the JSON module's own result count).
    static int LoadChronos(lua_State* L);
    static int LoadLuaCJson(lua_State* L);

    // The arguments of the running native call as one text; raises a Lua error when tostring fails.
    static void CollectLog(lua_State* L, std::string& text);
};

} // namespace Corvane
