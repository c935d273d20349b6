// Host-side handles on Lua values: references, release, identity.
#include "lua_interop/handle.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "lua_interop/guard.h"

namespace interop {
namespace detail {

// Holds the value at index under a registry slot of its own, with the stack left as it was. An
// index past the top counts as nil.
Handle::Handle(lua_State* L, int index)
    : m_core(CoreOf(L)->shared_from_this()), m_type(lua_type(L, index) == LUA_TNONE ? LUA_TNIL : lua_type(L, index))
{
    // Strings, numbers and booleans keep a null m_id, so that equality compares their contents
    // instead of an address.
    if (m_type != LUA_TSTRING && m_type != LUA_TNUMBER && m_type != LUA_TBOOLEAN)
        m_id = lua_topointer(L, index);
    lua_pushvalue(L, index);
    // luaL_ref pops the copy. For nil it takes no slot and returns LUA_REFNIL, which is negative,
    // so a handle on nil counts as null.
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

Handle::Handle(const Handle& other) : m_core(other.m_core), m_type(other.m_type), m_id(other.m_id)
{
    // The copy takes a second registry slot, because each handle frees its own. Once the state is
    // closed there is nothing to copy from, and the new handle stays null.
    if (other.m_ref > 0 && IsAlive()) {
        lua_rawgeti(m_core->L, LUA_REGISTRYINDEX, other.m_ref);
        m_ref = luaL_ref(m_core->L, LUA_REGISTRYINDEX);
    } else if (other.m_ref == LUA_REFNIL) {
        m_ref = LUA_REFNIL;
    }
}

// Takes the slot over without touching Lua; the source is left with LUA_NOREF, so its destructor
// frees nothing.
Handle::Handle(Handle&& other) noexcept
    : m_core(std::move(other.m_core)), m_ref(std::exchange(other.m_ref, LUA_NOREF)), m_type(other.m_type), m_id(other.m_id)
{
}

Handle& Handle::operator=(const Handle& other)
{
    if (this != &other) {
        // Copying first means that a failed copy leaves this handle unchanged; the move then
        // releases the old reference.
        Handle copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Handle& Handle::operator=(Handle&& other) noexcept
{
    if (this != &other) {
        // The old slot must be freed before m_ref is overwritten, or it would stay taken. The self
        // check keeps this from freeing the very slot being moved.
        Release();
        m_core = std::move(other.m_core);
        m_ref = std::exchange(other.m_ref, LUA_NOREF);
        m_type = other.m_type;
        m_id = other.m_id;
    }
    return *this;
}

void Handle::Release() noexcept
{
    if (m_ref > 0 && m_core) {
        StateCore& core = *m_core;
        if (std::this_thread::get_id() == core.thread) {
            if (core.L)
                luaL_unref(core.L, LUA_REGISTRYINDEX, m_ref);
        } else {
            // Another thread must not call into Lua, so the slot number is only queued, under the
            // mutex.
            std::lock_guard lock(core.releaseMutex);
            if (core.L) {
                try {
                    core.pendingReleases.push_back(m_ref);
                } catch (...) {
                    // Out of memory: the reference stays until the state closes.
                }
            }
        }
    }
    // Reached on each path, so releasing again finds LUA_NOREF and does nothing.
    m_core.reset();
    m_ref = LUA_NOREF;
    m_type = LUA_TNIL;
    m_id = nullptr;
}

void Handle::ThrowOtherState()
{
    throw std::logic_error("a Lua handle was pushed onto another state");
}

void Handle::ThrowNotAlive() const
{
    // A handle on nil does have a core, so with the state closed it gets the second message.
    if (!m_core)
        throw LuaError("null Lua handle");
    throw LuaError("the Lua state is closed");
}

namespace {

bool HasMetatable(lua_State* L, int index)
{
    if (!lua_getmetatable(L, index))
        return false;
    lua_pop(L, 1);
    return true;
}

bool IsPlainTable(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TTABLE && !HasMetatable(L, index);
}

// The trampolines run inside CallProtected with the table at 1 and the key at 2, so an error in a
// metamethod does not longjmp across host frames.
int IndexTrampoline(lua_State* L)
{
    lua_gettable(L, 1);
    return 1;
}

int StoreTrampoline(lua_State* L)
{
    lua_settable(L, 1);
    return 0;
}

int LengthTrampoline(lua_State* L)
{
    lua_len(L, 1);
    return 1;
}

// (table, key) -> the next key and value; nothing (padded to nils) at the end.
int NextTrampoline(lua_State* L)
{
    return lua_next(L, 1) ? 2 : 0;
}

} // namespace

bool IsValidKey(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        return false;
    case LUA_TNUMBER:
        // Integers are accepted first, as only a float can be NaN.
        return lua_isinteger(L, index) || !std::isnan(lua_tonumber(L, index));
    default:
        return true;
    }
}

int PushIndexed(lua_State* L, int table, int type)
{
    if (type == LUA_TTABLE) {
        // Without a metatable a raw read gives what Lua's own indexing would, at no cost of a
        // protected call.
        if (!lua_getmetatable(L, table))
            return lua_rawget(L, table);
        lua_pop(L, 1);
    }
    return PushIndexedProtected(L, table);
}

int PushIndexedProtected(lua_State* L, int table)
{
    // Made absolute before the pushes below shift relative indexes. With the table at 2 and the
    // key at 3, the handler goes to 4 and the result lands at 5; it is then moved to 3 and the
    // rest dropped.
    table = lua_absindex(L, table);
    int key = lua_gettop(L);
    int handler = PushMessageHandler(L);
    lua_pushcfunction(L, Guarded<IndexTrampoline>);
    lua_pushvalue(L, table);
    lua_pushvalue(L, key);
    CallProtected(L, handler, 2, 1);
    lua_replace(L, key);
    lua_settop(L, key);
    return lua_type(L, key);
}

void StoreIndexed(lua_State* L, int table, int type, bool validKey)
{
    // lua_rawset raises an error on a nil or NaN key, so such a key takes the protected way and
    // surfaces as an exception.
    if (type == LUA_TTABLE && (validKey || IsValidKey(L, -2))) {
        if (!lua_getmetatable(L, table)) {
            lua_rawset(L, table);
            return;
        }
        lua_pop(L, 1);
    }
    StoreIndexedProtected(L, table);
}

void StoreIndexedProtected(lua_State* L, int table)
{
    table = lua_absindex(L, table);
    int key = lua_gettop(L) - 1;
    int handler = PushMessageHandler(L);
    lua_pushcfunction(L, Guarded<StoreTrampoline>);
    lua_pushvalue(L, table);
    lua_pushvalue(L, key);
    lua_pushvalue(L, key + 1);
    CallProtected(L, handler, 3, 0);
    // Drops the key, the value and the handler together: with the key at 4 and the value at 5, the
    // top ends at 3.
    lua_settop(L, key - 1);
}

namespace {

// Calls visit(pushKey, last) for each step of path, where pushKey() pushes that step's key; stops when visit
// returns false. Cached paths push their keys from the registry, longer ones make them from the text.
template <class Visit>
void VisitSteps(lua_State* L, const Path& path, std::span<const int> refs, Visit visit)
{
    // A null data() means that no keys are cached; an empty span with data is a cached path
    // without steps.
    if (refs.data()) {
        for (std::size_t i = 0; i < refs.size(); ++i) {
            int ref = refs[i];
            if (!visit([L, ref] { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }, i + 1 == refs.size()))
                return;
        }
        return;
    }
    PathSteps steps(path.Text());
    std::string_view next;
    // Reads one step ahead to know which is last: for "a.b", "a" is visited once "b" has been
    // read, and "b" once Next has returned false.
    for (bool more = steps.Next(next); more;) {
        std::string_view step = next;
        more = steps.Next(next);
        if (!visit([L, step] { lua_pushlstring(L, step.data(), step.size()); }, !more))
            return;
    }
}

} // namespace

int PushPath(lua_State* L, const Path& path, std::span<const int> refs)
{
    // The value of each step stays on the stack below the next. If b is nil in "a.b.c", the walk
    // ends with the table, a and nil pushed, and c is not looked up.
    int type = LUA_TTABLE;
    VisitSteps(L, path, refs, [&](auto pushKey, bool) {
        type = IndexStep(L, type, pushKey);
        return type != LUA_TNIL;
    });
    return type;
}

int PushPathParent(lua_State* L, const Path& path, std::span<const int> refs)
{
    int type = LUA_TTABLE;
    bool named = false;
    VisitSteps(L, path, refs, [&](auto pushKey, bool last) {
        named = true;
        if (last) {
            pushKey();
            return false;
        }
        // Kept because type is about to describe the child, while the store below needs the type
        // of the table holding it.
        int parentType = type;
        type = IndexStep(L, type, pushKey);
        if (type == LUA_TNIL) {
            lua_pop(L, 1);
            lua_newtable(L);
            pushKey();
            lua_pushvalue(L, -2);
            // The stack is parent, new table, key, copy, hence -4 for the parent. The store pops
            // the key and the copy, leaving the new table on top as the next parent.
            StoreIndexed(L, -4, parentType, true);
            type = LUA_TTABLE;
        }
        return true;
    });
    // A path without steps names the key "" of the table itself.
    if (!named)
        lua_pushliteral(L, "");
    return type;
}

lua_Integer TableLength(lua_State* L, int table)
{
    table = lua_absindex(L, table);
    if (IsPlainTable(L, table))
        return static_cast<lua_Integer>(lua_rawlen(L, table));
    int handler = PushMessageHandler(L);
    lua_pushcfunction(L, Guarded<LengthTrampoline>);
    lua_pushvalue(L, table);
    CallProtected(L, handler, 1, 1);
    return ToHost<lua_Integer>(L, -1);
}

bool Next(lua_State* L, int table)
{
    table = lua_absindex(L, table);
    int key = lua_gettop(L);
    int handler = PushMessageHandler(L);
    lua_pushcfunction(L, Guarded<NextTrampoline>);
    lua_pushvalue(L, table);
    lua_pushvalue(L, key);
    CallProtected(L, handler, 2, 2);
    // A real key is never nil, so a nil here is the padding that marks the end; the old key is
    // dropped too.
    if (lua_isnil(L, -2)) {
        lua_settop(L, key - 1);
        return false;
    }
    // As lua_next leaves them: the key where the old one was, the value above it.
    lua_copy(L, -2, key);
    // This overwrites the handler's slot. With the old key at 3, the handler is at 4 and the
    // results at 5 and 6, so neither copy destroys a result still needed.
    lua_copy(L, -1, key + 1);
    lua_settop(L, key + 1);
    return true;
}

} // namespace detail

namespace {

std::size_t HashOf(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        return std::hash<bool>{}(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER: {
        int isInteger = 0;
        // A float with an integral value converts, so 1.0 hashes as 1 does, in line with raw
        // equality; 1.5 falls through to the float hash.
        lua_Integer integer = lua_tointegerx(L, index, &isInteger);
        if (isInteger)
            return std::hash<lua_Integer>{}(integer);
        return std::hash<lua_Number>{}(lua_tonumber(L, index));
    }
    case LUA_TSTRING: {
        std::size_t size = 0;
        const char* data = lua_tolstring(L, index, &size);
        return std::hash<std::string_view>{}(std::string_view(data, size));
    }
    default:
        return std::hash<const void*>{}(lua_topointer(L, index));
    }
}

} // namespace

// The base constructor leaves the stack balanced, so a relative index such as -1 still names the
// same value for the other two members.
Value::Value(lua_State* L, int index) : Handle(L, index), m_integer(lua_isinteger(L, index) != 0), m_hash(HashOf(L, index))
{
}

bool operator==(const Value& a, const Value& b)
{
    if (a.m_type != b.m_type)
        return false;
    if (a.m_type == LUA_TNIL)
        return true;
    // Tables, functions and other values with an address are decided by identity alone, even after
    // the state has closed.
    if (a.m_id || b.m_id)
        return a.m_id == b.m_id;
    // Differing hashes settle it without touching Lua. Equal ones may still collide, so the
    // contents are compared, which needs both values in one live state.
    if (a.m_hash != b.m_hash || !a.IsAlive() || a.m_core != b.m_core)
        return false;
    lua_State* L = a.m_core->L;
    detail::EnsureStack(L, 2);
    a.Push(L);
    b.Push(L);
    bool equal = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return equal;
}

Table Table::FromStack(lua_State* L, int index)
{
    // Stricter than Stack<Table>::Check: nil is refused here instead of giving a null handle.
    if (lua_type(L, index) != LUA_TTABLE)
        throw TypeError(fmt::format("table expected, got {}", detail::TypeName(L, index)));
    return Table(L, index);
}

lua_Integer Table::Length() const
{
    lua_State* L = Lua();
    // Room for the table and, when it has a metatable, the handler, the trampoline and its
    // argument.
    detail::StackGuard guard(L, 5);
    Push(L);
    return detail::TableLength(L, -1);
}

Function Function::FromStack(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TFUNCTION)
        throw TypeError(fmt::format("function expected, got {}", detail::TypeName(L, index)));
    return Function(L, index);
}

} // namespace interop
