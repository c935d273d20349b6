// Host-side handles on Lua values: references, release, identity.
#include "lua_interop/handle.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "lua_interop/guard.h"

namespace interop {
namespace detail {

Handle::Handle(lua_State* L, int index)
    : m_core(CoreOf(L)->shared_from_this()), m_type(lua_type(L, index) == LUA_TNONE ? LUA_TNIL : lua_type(L, index))
{
    if (m_type != LUA_TSTRING && m_type != LUA_TNUMBER && m_type != LUA_TBOOLEAN)
        m_id = lua_topointer(L, index);
    lua_pushvalue(L, index);
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

Handle::Handle(const Handle& other) : m_core(other.m_core), m_type(other.m_type), m_id(other.m_id)
{
    if (other.m_ref > 0 && IsAlive()) {
        lua_rawgeti(m_core->L, LUA_REGISTRYINDEX, other.m_ref);
        m_ref = luaL_ref(m_core->L, LUA_REGISTRYINDEX);
    } else if (other.m_ref == LUA_REFNIL) {
        m_ref = LUA_REFNIL;
    }
}

Handle::Handle(Handle&& other) noexcept
    : m_core(std::move(other.m_core)), m_ref(std::exchange(other.m_ref, LUA_NOREF)), m_type(other.m_type), m_id(other.m_id)
{
}

Handle& Handle::operator=(const Handle& other)
{
    if (this != &other) {
        Handle copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Handle& Handle::operator=(Handle&& other) noexcept
{
    if (this != &other) {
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
        return lua_isinteger(L, index) || !std::isnan(lua_tonumber(L, index));
    default:
        return true;
    }
}

int PushIndexed(lua_State* L, int table, int type)
{
    if (type == LUA_TTABLE) {
        if (!lua_getmetatable(L, table))
            return lua_rawget(L, table);
        lua_pop(L, 1);
    }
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
    if (type == LUA_TTABLE && (validKey || IsValidKey(L, -2))) {
        if (!lua_getmetatable(L, table)) {
            lua_rawset(L, table);
            return;
        }
        lua_pop(L, 1);
    }
    table = lua_absindex(L, table);
    int key = lua_gettop(L) - 1;
    int handler = PushMessageHandler(L);
    lua_pushcfunction(L, Guarded<StoreTrampoline>);
    lua_pushvalue(L, table);
    lua_pushvalue(L, key);
    lua_pushvalue(L, key + 1);
    CallProtected(L, handler, 3, 0);
    lua_settop(L, key - 1);
}

namespace {

// Splits off the first step of a dotted path.
std::string_view NextStep(std::string_view& path)
{
    // Steps are short: a plain loop beats a call to memchr.
    std::size_t dot = 0;
    while (dot < path.size() && path[dot] != '.')
        ++dot;
    std::string_view step = path.substr(0, dot);
    path = dot == path.size() ? std::string_view() : path.substr(dot + 1);
    return step;
}

// The steps of a path as C strings, for lua_getfield: its string cache is keyed by address, and a copy at the
// same place in a frame each time lets repeated walks of a path hit it as a literal's last step does.
class StepKeys {
public:
    explicit StepKeys(const Path& path) : m_path(path.Text()), m_terminated(path.Terminated())
    {
        if (m_path.size() >= sizeof(m_keys))
            return;
        for (std::size_t i = 0; i < m_path.size(); ++i) {
            if (m_path[i] == '\0')
                return;
            m_keys[i] = m_path[i] == '.' ? '\0' : m_path[i];
        }
        m_keys[m_path.size()] = '\0';
        m_usable = true;
    }

    // The step as a C string, or null when it must be pushed with its length.
    const char* Key(std::string_view step) const noexcept
    {
        auto offset = static_cast<std::size_t>(step.data() - m_path.data());
        // The last step of a terminated path ends at the terminator: the caller's own text is the key.
        if (m_terminated && offset + step.size() == m_path.size())
            return step.data();
        return m_usable ? m_keys + offset : nullptr;
    }

private:
    std::string_view m_path;
    bool m_terminated;
    bool m_usable = false;
    char m_keys[128];
};

// t[step] for the table at -1 of Lua type `type`, pushed; returns its type.
int PushStep(lua_State* L, int type, const StepKeys& keys, std::string_view step)
{
    if (const char* key = keys.Key(step))
        return PushField(L, type, key);
    lua_pushlstring(L, step.data(), step.size());
    return PushIndexed(L, -2, type);
}

} // namespace

int PushFieldIndexed(lua_State* L, int type, const char* key)
{
    lua_pushstring(L, key);
    return PushIndexed(L, -2, type);
}

void StoreStepIndexed(lua_State* L, int type, std::string_view step)
{
    lua_pushlstring(L, step.data(), step.size());
    lua_insert(L, -2);
    StoreIndexed(L, -3, type, true);
}

void StoreFieldIndexed(lua_State* L, int type, const char* key)
{
    StoreStepIndexed(L, type, key);
}

void PushPath(lua_State* L, const Path& path)
{
    StepKeys keys(path);
    int type = LUA_TTABLE;
    std::string_view rest = path.Text();
    while (!rest.empty()) {
        type = PushStep(L, type, keys, NextStep(rest));
        if (type == LUA_TNIL)
            return;
    }
}

std::string_view PushPathParent(lua_State* L, const Path& path, int& type)
{
    StepKeys keys(path);
    type = LUA_TTABLE;
    std::string_view rest = path.Text();
    std::string_view step = NextStep(rest);
    while (!rest.empty()) {
        type = PushStep(L, type, keys, step);
        if (type == LUA_TNIL) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, step.data(), step.size());
            lua_pushvalue(L, -2);
            StoreIndexed(L, -4, LUA_TTABLE, true);
            type = LUA_TTABLE;
        }
        step = NextStep(rest);
    }
    return step;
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
    if (lua_isnil(L, -2)) {
        lua_settop(L, key - 1);
        return false;
    }
    // As lua_next leaves them: the key where the old one was, the value above it.
    lua_copy(L, -2, key);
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

Value::Value(lua_State* L, int index) : Handle(L, index), m_integer(lua_isinteger(L, index) != 0), m_hash(HashOf(L, index))
{
}

bool operator==(const Value& a, const Value& b)
{
    if (a.m_type != b.m_type)
        return false;
    if (a.m_type == LUA_TNIL)
        return true;
    if (a.m_id || b.m_id)
        return a.m_id == b.m_id;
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
    if (lua_type(L, index) != LUA_TTABLE)
        throw TypeError(fmt::format("table expected, got {}", detail::TypeName(L, index)));
    return Table(L, index);
}

lua_Integer Table::Length() const
{
    lua_State* L = Lua();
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
