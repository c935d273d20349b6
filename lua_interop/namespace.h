// Namespaces: nested global tables of host functions and enumerations; require "host" returns their roots.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "lua_interop/invoke.h"

namespace interop {

// One constant of an enumeration table: EnumValue{"CONNECTED", Status::CONNECTED}.
struct EnumValue {
    template <class E>
        requires(std::is_enum_v<E> || std::is_integral_v<E>)
    EnumValue(std::string_view valueName, E enumValue) : name(valueName), value(static_cast<lua_Integer>(enumValue))
    {
    }

    std::string_view name;
    lua_Integer value;
};

namespace detail {

// Pushes the table at the dotted path from the globals, creating what is missing; records the first step
// as a root of the host types. Throws std::logic_error when a step holds something else than a table.
void PushNamespace(lua_State* L, std::string_view path);
// t[name] = {VALUE = integer, ...} for the table at index.
void SetEnum(lua_State* L, int table, std::string_view name, std::initializer_list<EnumValue> values);
// Adds f to the table at index under name, as an overload when a host function is there already.
void SetFunction(lua_State* L, int table, std::string_view name, std::unique_ptr<Overload> overload);
// Records a registered name in State::Docs(); the record returned takes the details of its kind.
Doc& AddDoc(lua_State* L, std::string name, std::string_view kind, std::string_view text, std::string_view owner);
// An enum's record: its constants.
void AddEnumDoc(lua_State* L, std::string_view owner, std::string_view name, std::initializer_list<EnumValue> values,
                std::string_view text);

} // namespace detail

class Namespace {
public:
    Namespace(State& state, std::string_view path);

    template <class F>
    Namespace& Function(std::string_view name, F f, std::string_view doc = {})
    {
        AddFunction(name, detail::MakeOverload(std::move(f)), doc);
        return *this;
    }
    Namespace& Enum(std::string_view name, std::initializer_list<EnumValue> values, std::string_view doc = {});

private:
    void AddFunction(std::string_view name, std::unique_ptr<detail::Overload> overload, std::string_view doc);

    lua_State* m_L;
    std::string m_path;
};

} // namespace interop
