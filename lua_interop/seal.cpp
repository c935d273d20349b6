// What Lua code cannot reach of the layer's own userdata: sealed metatables, finalizers only the collector runs.
#include "lua_interop/seal.h"

#include <cstring>

namespace interop::detail {

void SealMetatable(lua_State* L, int index, std::string_view name)
{
    index = lua_absindex(L, index);
    lua_pushlstring(L, name.data(), name.size());
    lua_setfield(L, index, "__metatable");
}

bool CalledByCollector(lua_State* L)
{
    // Lua names a function that its collector runs as the metamethod "__gc"; a call from Lua code gets the name
    // of the call site ("field", "local", ...) and a metamethod run by an operator goes without the underscores.
    lua_Debug ar;
    if (!lua_getstack(L, 0, &ar) || !lua_getinfo(L, "n", &ar))
        return false;
    return ar.namewhat && std::strcmp(ar.namewhat, "metamethod") == 0 && ar.name && std::strcmp(ar.name, "__gc") == 0;
}

} // namespace interop::detail
