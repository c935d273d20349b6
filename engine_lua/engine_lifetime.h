// How Lua sees that an engine object was destroyed: its lifetime token expires. Include before registering any
// engine object class, and in every glue file that hands engine objects to Lua.
#pragma once

#include "lua_interop/interop.h"

#include "engine/object.h"

template <>
struct interop::Lifetime<engine::Object> {
    static std::weak_ptr<const void> Token(const engine::Object& object) { return object.LifetimeToken(); }
};

// engine::Ref<T> travels as the object it points to (nil once destroyed). As a parameter it is the opt-in for host
// functions that take a destroyed object as none: a destroyed object arrives as an empty Ref instead of raising
// "attempt to use a destroyed ...", which a T* parameter does.
template <class T>
struct interop::Stack<engine::Ref<T>> {
    static constexpr bool kNullable = true;
    static void Push(lua_State* L, const engine::Ref<T>& value) { Stack<T*>::Push(L, value.Get()); }
    static engine::Ref<T> Check(lua_State* L, int index) { return engine::Ref<T>(interop::CheckObjectOrNull<T>(L, index)); }
    static int Match(lua_State* L, int index) { return Stack<T*>::Match(L, index); }
};

namespace Corvane::EngineLua {

// A handle that goes to Lua as it stands, without a liveness test: its object, nil when it was never set, and for an
// object destroyed since a userdata that raises "attempt to use a destroyed ..." when used.
template <class T>
struct AsHeld {
    const engine::Ref<T>& ref;
};

} // namespace Corvane::EngineLua

template <class T>
struct interop::Stack<Corvane::EngineLua::AsHeld<T>> {
    static void Push(lua_State* L, const Corvane::EngineLua::AsHeld<T>& held)
    {
        if (held.ref.IsDestroyed())
            interop::PushDestroyed<T>(L);
        else
            Stack<T*>::Push(L, held.ref.Get());
    }
};
