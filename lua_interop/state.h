// The one Lua state of the host: creation, module searchers, chunks, globals and the per-frame tick.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lua_interop/handle.h"

namespace interop {

class State {
public:
    // Opens Lua's standard libraries and installs the searchers: package.preload, the built-ins (among
    // them "host", the root of every registered namespace), then the loaders added with AddLoader.
    State();
    // Closes the state; handles still held by the host become inert.
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    lua_State* L() const noexcept { return m_core->L; }
    // The State that owns L (any thread of it).
    static State& From(lua_State* L);

    Table Globals() const;
    Table NewTable() const;
    // What require "host" returns: the first step of every registered namespace.
    Table HostRoot() const;

    // A global by dotted path ("a.b.c"), indexed as Lua does; nil on the way gives nil.
    template <class T = Value>
    T Get(const Path& path) const
    {
        lua_State* L = this->L();
        detail::StackGuard guard(L, detail::PathSlots(path));
        lua_pushglobaltable(L);
        return detail::ReadPath<T>(L, path);
    }
    // Sets a global by dotted path, creating the missing tables on the way.
    template <class V>
    void Set(const Path& path, V&& value) const
    {
        lua_State* L = this->L();
        detail::StackGuard guard(L, detail::PathSlots(path));
        lua_pushglobaltable(L);
        detail::WritePath(L, path, std::forward<V>(value));
    }

    // Compiles a chunk, text only unless mode allows "b"; with env, the chunk runs in that table instead
    // of the globals. A syntax error throws LuaError.
    Function Load(std::string_view code, std::string_view chunkName, const Table& env = {}, const char* mode = "t") const;
    // Compiles and runs a text chunk; returns its results.
    std::vector<Value> DoString(std::string_view code, std::string_view chunkName = "chunk", const Table& env = {}) const;

    // require name runs opener(L) with the name as its argument; it returns the module's value.
    void AddBuiltin(std::string_view name, lua_CFunction opener);
    // A source of modules asked after the built-ins, in the order added. The name handed back (the loader
    // may rewrite it) makes the chunk name "@" + name. Chunks from loaders are compiled as text only.
    void AddLoader(Loader loader);

    // Per frame: frees the references that handles released on other threads.
    void Tick();

    // Memory in use by Lua, in kilobytes.
    int MemoryKilobytes() const;
    void CollectGarbage();

    // Every registered Lua-facing name with its documentation, in registration order.
    const std::vector<Doc>& Docs() const noexcept { return m_core->docs; }

private:
    std::shared_ptr<detail::StateCore> m_core;
};

} // namespace interop
