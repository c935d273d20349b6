// The one Lua state of the host: creation, module searchers, chunks, globals and the per-frame tick.
#include "lua_interop/state.h"

#include <new>
#include <stdexcept>

#include <fmt/format.h>

#include "lua_interop/guard.h"
#include "lua_interop/seal.h"

namespace interop {
namespace {

// Builds the host's Lua state in a fixed order: state record, standard libraries, registry tables,
// searchers, then the "host" built-in. C functions that receive only a lua_State find the shared
// record through its extra space, so that pointer is set before they can run. A require goes
// through preload, the built-ins table, then the loaders, and the first match supplies the
// function to run. Methods that hand out tables or functions push onto the Lua stack under a
// StackGuard and wrap the top value in a handle. Registry references queued by handles are freed
// in Tick.
void NewRegistryTable(lua_State* L, int& ref, const char* mode)
{
    lua_newtable(L);
    if (mode) {
        lua_createtable(L, 0, 1);
        lua_pushstring(L, mode);
        lua_setfield(L, -2, "__mode");
        detail::SealMetatable(L, -1, "host cache");
        lua_setmetatable(L, -2);
    }
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

int OpenHost(lua_State* L)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, detail::CoreOf(L)->hostRootRef);
    return 1;
}

int SearchBuiltins(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, detail::CoreOf(L)->builtinsRef);
    // A hit returns the opener plus ":builtin:", which require passes to it as second argument. On
    // a miss the single string returned becomes part of require's error text.
    if (lua_getfield(L, -1, name) == LUA_TFUNCTION) {
        lua_pushliteral(L, ":builtin:");
        return 2;
    }
    lua_pushfstring(L, "no built-in module '%s'", name);
    return 1;
}

// Asks the host's loaders in order; the first that has the module gives its chunk.
int SearchLoaders(lua_State* L)
{
    detail::StateCore& core = *detail::CoreOf(L);
    std::string asked = luaL_checkstring(L, 1);
    for (const Loader& loader : core.loaders) {
        // Each loader gets a fresh copy, so a rewrite by one that then declines doesn't reach the
        // next.
        std::string name = asked;
        std::optional<Bytes> chunk = loader(name);
        if (!chunk)
            continue;
        std::string chunkName = "@" + name;
        if (luaL_loadbufferx(L, reinterpret_cast<const char*>(chunk->data()), chunk->size(), chunkName.c_str(), "t") != LUA_OK) {
            // Copied before the pop, because Lua may free the string once it is off the stack.
            std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "unknown error";
            lua_pop(L, 1);
            throw std::runtime_error(fmt::format("error loading module '{}' from '{}':\n\t{}", asked, name, message));
        }
        // Second argument for the chunk: if "a.b" was rewritten to "a/b.lua", the chunk receives
        // "a/b.lua" and its errors name that file.
        lua_pushlstring(L, name.data(), name.size());
        return 2;
    }
    lua_pushfstring(L, "no host module '%s'", asked.c_str());
    return 1;
}

// package.searchers = {preload, built-ins, host loaders}: no path or C-path search, and no way left to load a
// C library (loadlib, cpath).
void InstallSearchers(lua_State* L)
{
    lua_getglobal(L, "package");
    lua_pushnil(L);
    lua_setfield(L, -2, "loadlib");
    lua_pushnil(L);
    lua_setfield(L, -2, "cpath");
    lua_createtable(L, 3, 0);
    lua_getfield(L, -2, "searchers");
    // Entry 1 of the standard list is the preload searcher, the only one carried over.
    lua_rawgeti(L, -1, 1);
    lua_rawseti(L, -3, 1);
    lua_pop(L, 1);
    lua_pushcfunction(L, Guarded<SearchBuiltins>);
    lua_rawseti(L, -2, 2);
    lua_pushcfunction(L, Guarded<SearchLoaders>);
    lua_rawseti(L, -2, 3);
    lua_setfield(L, -2, "searchers");
    lua_pop(L, 1);
}

} // namespace

State::State() : m_core(std::make_shared<detail::StateCore>())
{
    lua_State* L = luaL_newstate();
    if (!L)
        throw std::bad_alloc();
    m_core->L = L;
    m_core->owner = this;
    m_core->thread = std::this_thread::get_id();
    *static_cast<detail::StateCore**>(lua_getextraspace(L)) = m_core.get();
    luaL_openlibs(L);
    m_core->keys.Reserve(L);
    NewRegistryTable(L, m_core->objectCacheRef, "v");
    NewRegistryTable(L, m_core->hostRootRef, nullptr);
    NewRegistryTable(L, m_core->builtinsRef, nullptr);
    InstallSearchers(L);
    AddBuiltin("host", OpenHost);
}

State::~State()
{
    // Finalizers run inside lua_close and may still release handles on this thread.
    lua_close(m_core->L);
    // Under the lock, a releasing thread sees either the open state or null. References still
    // queued belonged to the closed registry, so they are dropped without an unref.
    std::lock_guard lock(m_core->releaseMutex);
    m_core->L = nullptr;
    m_core->owner = nullptr;
    m_core->pendingReleases.clear();
}

State& State::From(lua_State* L)
{
    return *detail::CoreOf(L)->owner;
}

Table State::Globals() const
{
    detail::StackGuard guard(L());
    lua_pushglobaltable(L());
    return Table::FromStack(L(), -1);
}

Table State::NewTable() const
{
    detail::StackGuard guard(L());
    lua_newtable(L());
    return Table::FromStack(L(), -1);
}

Table State::HostRoot() const
{
    detail::StackGuard guard(L());
    lua_rawgeti(L(), LUA_REGISTRYINDEX, m_core->hostRootRef);
    return Table::FromStack(L(), -1);
}

Function State::Load(std::string_view code, std::string_view chunkName, const Table& env, const char* mode) const
{
    lua_State* L = this->L();
    detail::StackGuard guard(L, 3);
    // The Lua call needs a terminated string, which a string_view doesn't promise.
    std::string name(chunkName);
    if (luaL_loadbufferx(L, code.data(), code.size(), name.c_str(), mode) != LUA_OK)
        throw detail::PopError(L);
    if (env) {
        env.Push(L);
        // The first upvalue of a loaded chunk is its environment. A binary chunk may have no
        // upvalues; the call then leaves env on the stack, and the pop brings the function back to
        // the top.
        if (!lua_setupvalue(L, -2, 1))
            lua_pop(L, 1);
    }
    return Function::FromStack(L, -1);
}

std::vector<Value> State::DoString(std::string_view code, std::string_view chunkName, const Table& env) const
{
    return Load(code, chunkName, env).CallMulti();
}

void State::AddBuiltin(std::string_view name, lua_CFunction opener)
{
    lua_State* L = this->L();
    detail::StackGuard guard(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_core->builtinsRef);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushcfunction(L, opener);
    lua_rawset(L, -3);
}

void State::AddLoader(Loader loader)
{
    m_core->loaders.push_back(std::move(loader));
}

void State::Tick()
{
    std::vector<int> released;
    {
        std::lock_guard lock(m_core->releaseMutex);
        // The swap keeps the lock short: other threads can queue again while the batch is freed
        // here.
        released.swap(m_core->pendingReleases);
    }
    for (int ref : released)
        luaL_unref(L(), LUA_REGISTRYINDEX, ref);
}

int State::MemoryKilobytes() const
{
    return lua_gc(L(), LUA_GCCOUNT);
}

void State::CollectGarbage()
{
    lua_gc(L(), LUA_GCCOLLECT);
}

} // namespace interop
