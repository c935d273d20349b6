// Class tables back to their registered classes, and casts down the registered derivations.
#include "lua_interop/host_class.h"

namespace interop {
namespace detail {
namespace {

// Under this key the metatable of a class table holds its class record.
const char kClassTableMark = 0;

// Searches depth first and stops at the first route found. On success `path` holds the casts in
// call order, for A to B to C first A's cast to B, then B's to C; on failure it is as it was on
// entry.
bool FindPath(const ClassInfo& from, const ClassInfo& to, std::vector<DownStep>& path)
{
    if (&from == &to)
        return true;
    for (const ClassInfo::Derived& derived : from.derived) {
        // Without a down cast the whole branch is skipped, though `to` may still be reached
        // through another.
        if (!derived.down)
            continue;
        path.push_back(derived.down);
        if (FindPath(*derived.info, to, path))
            return true;
        path.pop_back();
    }
    return false;
}

} // namespace

void MarkClassTable(lua_State* L, int metatable, const ClassInfo& info)
{
    // The push shifts relative stack indices by one, so `metatable` must be an absolute index.
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(&info));
    lua_rawsetp(L, metatable, &kClassTableMark);
}

const ClassInfo* ClassOfTable(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TTABLE || !lua_getmetatable(L, index))
        return nullptr;
    // An unmarked metatable yields nil here, which lua_touserdata turns into null.
    lua_rawgetp(L, -1, &kClassTableMark);
    const auto* info = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return info;
}

std::optional<std::vector<DownStep>> DownPath(const ClassInfo& from, const ClassInfo& to)
{
    std::vector<DownStep> path;
    // An empty path still counts as found: `from` and `to` are then the same class.
    if (!FindPath(from, to, path))
        return std::nullopt;
    return path;
}

} // namespace detail

std::optional<HostClass> HostClass::FromTable(lua_State* L, int index)
{
    const detail::ClassInfo* info = detail::ClassOfTable(L, index);
    if (!info)
        return std::nullopt;
    return HostClass(*info);
}

HostClass Stack<HostClass>::Check(lua_State* L, int index)
{
    std::optional<HostClass> found = HostClass::FromTable(L, index);
    // The dereference below relies on ThrowTypeError not returning.
    if (!found)
        detail::ThrowTypeError(L, index, "class table");
    return *found;
}

} // namespace interop
