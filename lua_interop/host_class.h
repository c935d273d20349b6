// A registered host class as Lua names it, by its class table: to look objects of that class up at run time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "lua_interop/object.h"

namespace interop {

namespace detail {

using DownStep = void* (*)(void*);

// Marks the metatable at index as that of the class table of info.
void MarkClassTable(lua_State* L, int metatable, const ClassInfo& info);
// The class whose class table is at index; null for any other value.
const ClassInfo* ClassOfTable(lua_State* L, int index);
// The dynamic casts from `from` down the registered derivations to `to` (none when they are the same); nullopt when
// `to` is not registered below `from`, or only through a class that is not polymorphic.
std::optional<std::vector<DownStep>> DownPath(const ClassInfo& from, const ClassInfo& to);

} // namespace detail

class HostClass {
public:
    // The class whose class table is at index (Engine.Image, Corvane.Asset.AutoRecycle); nullopt for other values.
    static std::optional<HostClass> FromTable(lua_State* L, int index);

    // The Lua name ("Engine.Image").
    const std::string& Name() const { return m_info->name; }
    const std::type_info& Type() const { return *m_info->type; }

    // A test of whether an object of the registered class B is one of this class, by C++'s dynamic_cast along the
    // registered derivations from B (so a class registered under a base further up still counts); empty when this
    // class is not registered below B, nor B itself.
    template <class B>
    std::function<bool(const B&)> InstanceTest() const
    {
        std::optional<std::vector<detail::DownStep>> path = detail::DownPath(detail::ClassOf<B>(), *m_info);
        if (!path)
            return {};
        return [path = std::move(*path)](const B& object) {
            void* cast = static_cast<void*>(const_cast<B*>(&object));
            for (detail::DownStep down : path) {
                cast = down(cast);
                if (!cast)
                    return false;
            }
            return true;
        };
    }

private:
    explicit HostClass(const detail::ClassInfo& info) : m_info(&info) {}

    const detail::ClassInfo* m_info;
};

// A class table as an argument.
template <>
struct Stack<HostClass> {
    static HostClass Check(lua_State* L, int index);
    static int Match(lua_State* L, int index) { return HostClass::FromTable(L, index) ? 2 : 0; }
};

} // namespace interop
