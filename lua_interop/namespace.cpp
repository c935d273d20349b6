// Namespaces: nested global tables of host functions and enumerations; require "host" returns their roots.
#include "lua_interop/namespace.h"

#include <stdexcept>

#include <fmt/format.h>

#include "lua_interop/state.h"

namespace interop {
namespace detail {

// Builds the global tables that hold host functions and enumerations, and records a description of
// each registered name. Namespace keeps only the Lua state and its path, so every registration
// walks the path again through PushNamespace, writes into the table left on top of the stack, then
// appends a record to the docs. Raw reads and writes are used throughout, so metamethods on the
// globals or on a script's tables are not run.
void PushNamespace(lua_State* L, std::string_view path)
{
    lua_pushglobaltable(L);
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t dot = path.find('.', start);
        // For "a.bc" the first step is "a" (start 0, end 1) and the second "bc" (start 2, end 4);
        // start then becomes 5 and the loop ends. An empty path leaves the globals table itself.
        std::size_t end = dot == std::string_view::npos ? path.size() : dot;
        std::string_view step = path.substr(start, end - start);
        lua_pushlstring(L, step.data(), step.size());
        int type = lua_rawget(L, -2);
        if (type == LUA_TNIL) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, step.data(), step.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        } else if (type != LUA_TTABLE) {
            // The message names the path up to the failing step: 'a.b' for "a.b.c" when b holds a
            // number. Tables created for earlier steps stay.
            throw std::logic_error(fmt::format("'{}' is not a table", path.substr(0, end)));
        }
        // Only the first step is a root. It is written again on each walk, so the roots follow a
        // global that was replaced by another table.
        if (start == 0) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, CoreOf(L)->hostRootRef);
            lua_pushlstring(L, step.data(), step.size());
            lua_pushvalue(L, -3);
            lua_rawset(L, -3);
            lua_pop(L, 1);
        }
        // Drops the parent, so one table remains however deep the path is.
        lua_remove(L, -2);
        start = end + 1;
    }
}

void SetEnum(lua_State* L, int table, std::string_view name, std::initializer_list<EnumValue> values)
{
    // Callers pass -1, which would name another value after the pushes below.
    table = lua_absindex(L, table);
    lua_createtable(L, 0, static_cast<int>(values.size()));
    for (const EnumValue& value : values) {
        lua_pushlstring(L, value.name.data(), value.name.size());
        lua_pushinteger(L, value.value);
        lua_rawset(L, -3);
    }
    // lua_rawset wants the key below the value, so the name is moved under the finished table. An
    // earlier value of that name is replaced.
    lua_pushlstring(L, name.data(), name.size());
    lua_insert(L, -2);
    lua_rawset(L, table);
}

void SetFunction(lua_State* L, int table, std::string_view name, std::unique_ptr<Overload> overload)
{
    table = lua_absindex(L, table);
    lua_pushlstring(L, name.data(), name.size());
    int type = lua_rawget(L, table);
    if (type == LUA_TFUNCTION) {
        AddOverload(L, -1, std::move(overload));
        lua_pop(L, 1);
        return;
    }
    // Unlike SetEnum, refuses to overwrite: a name already holding an enumeration table, say,
    // throws.
    if (type != LUA_TNIL)
        throw std::logic_error(fmt::format("'{}' is taken by something else than a function", name));
    lua_pop(L, 1);
    lua_pushlstring(L, name.data(), name.size());
    PushFunctionBox(L, std::string(name), 1, std::move(overload));
    lua_rawset(L, table);
}

Doc& AddDoc(lua_State* L, std::string name, std::string_view kind, std::string_view text, std::string_view owner)
{
    Doc& doc = CoreOf(L)->docs.emplace_back();
    doc.name = std::move(name);
    doc.kind = kind;
    doc.text = text;
    doc.owner = owner;
    return doc;
}

void AddEnumDoc(lua_State* L, std::string_view owner, std::string_view name, std::initializer_list<EnumValue> values,
                std::string_view text)
{
    Doc& doc = AddDoc(L, fmt::format("{}.{}", owner, name), "enum", text, owner);
    for (const EnumValue& value : values)
        doc.values.emplace_back(value.name, value.value);
}

} // namespace detail

Namespace::Namespace(State& state, std::string_view path) : m_L(state.L()), m_path(path)
{
    // Walking the path here creates the tables even if nothing is registered later, and a step
    // that is not a table throws at once.
    detail::StackGuard guard(m_L);
    detail::PushNamespace(m_L, m_path);
}

Namespace& Namespace::Enum(std::string_view name, std::initializer_list<EnumValue> values, std::string_view doc)
{
    detail::StackGuard guard(m_L);
    detail::PushNamespace(m_L, m_path);
    detail::SetEnum(m_L, -1, name, values);
    detail::AddEnumDoc(m_L, m_path, name, values, doc);
    return *this;
}

void Namespace::AddFunction(std::string_view name, std::unique_ptr<detail::Overload> overload, std::string_view doc)
{
    detail::StackGuard guard(m_L);
    detail::PushNamespace(m_L, m_path);
    detail::SetFunction(m_L, -1, name, std::move(overload));
    // Recorded last, so a name refused by SetFunction leaves no record. Each overload adds its own
    // record under the same name.
    detail::AddDoc(m_L, fmt::format("{}.{}", m_path, name), "function", doc, m_path);
}

} // namespace interop
