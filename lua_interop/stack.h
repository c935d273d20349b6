// Conversions between host values and the Lua stack: one Stack<T> per host type.
//
// Stack<T>::Push(L, v) pushes one value; Stack<T>::Check(L, i) converts the value at i or throws ArgError;
// Stack<T>::Match(L, i) rates it for overload choice: 0 does not convert, 1 converts, 2 is the exact kind.
// kNullable marks types that take nil (and a missing argument).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "lua_interop/error.h"
#include "lua_interop/fwd.h"

namespace interop {

namespace detail {
template <class T>
struct ObjectStack; // registered host classes: object.h
} // namespace detail

// Any class type without a conversion of its own is a registered host class, carried as userdata.
template <class T>
struct Stack : detail::ObjectStack<T> {};

// Types that Lua values convert to (parameters, host reads); std::string_view and const char* only go to Lua.
template <class T>
concept Checkable = requires(lua_State* L) { Stack<T>::Check(L, 1); };

namespace detail {

// The type name Lua would print for the value at index ("no value", "number", "Engine.GameObject").
std::string TypeName(lua_State* L, int index);

[[noreturn]] void ThrowTypeError(lua_State* L, int index, std::string_view expected);

// An integer at index; a float with an integral value passes.
lua_Integer CheckIntegerSlow(lua_State* L, int index);
inline lua_Integer CheckInteger(lua_State* L, int index)
{
    if (lua_isinteger(L, index))
        return lua_tointeger(L, index);
    return CheckIntegerSlow(L, index);
}
int MatchInteger(lua_State* L, int index);
[[noreturn]] void ThrowOutOfRange(int index);

// The Lua string at index, for a copy made at once: it dangles once the value leaves the stack.
inline std::string_view CheckString(lua_State* L, int index)
{
    std::size_t size = 0;
    const char* data = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &size) : nullptr;
    if (!data)
        ThrowTypeError(L, index, "string");
    return {data, size};
}
inline int MatchString(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING ? 2 : 0; }

template <class T>
concept Nullable = requires { requires Stack<T>::kNullable; };

template <class T>
concept Object = std::is_class_v<T> && requires { requires Stack<T>::kIsObject; };

template <class T>
using Bare = std::remove_cvref_t<T>;

// Pushes a host value. An lvalue of a host class goes as the object itself, an rvalue as a copy.
template <class T>
void PushArg(lua_State* L, T&& value)
{
    if constexpr (std::is_lvalue_reference_v<T> && Object<Bare<T>>)
        ObjectStack<Bare<T>>::PushRef(L, const_cast<Bare<T>&>(value));
    else
        Stack<Bare<T>>::Push(L, std::forward<T>(value));
}

// Conversion for host-side reads (handles, results): a mismatch is a TypeError, not an argument error.
template <class T>
T ToHost(lua_State* L, int index)
{
    try {
        return Stack<T>::Check(L, index);
    } catch (const ArgError& e) {
        throw TypeError(e.what());
    }
}

} // namespace detail

template <>
struct Stack<bool> {
    static void Push(lua_State* L, bool value) { lua_pushboolean(L, value); }
    static bool Check(lua_State* L, int index)
    {
        if (lua_type(L, index) != LUA_TBOOLEAN)
            detail::ThrowTypeError(L, index, "boolean");
        return lua_toboolean(L, index) != 0;
    }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TBOOLEAN ? 2 : 0; }
};

template <std::integral T>
struct Stack<T> {
    // Unsigned 64-bit values above the signed range go as negative integers, as Lua's own unsigned operations
    // read them; coming back, a negative integer is out of range for an unsigned type of any size.
    static void Push(lua_State* L, T value) { lua_pushinteger(L, static_cast<lua_Integer>(value)); }
    static T Check(lua_State* L, int index)
    {
        lua_Integer value = detail::CheckInteger(L, index);
        if constexpr (sizeof(T) >= sizeof(lua_Integer)) {
            if (std::is_unsigned_v<T> && value < 0)
                detail::ThrowOutOfRange(index);
            return static_cast<T>(value);
        } else {
            if (std::cmp_less(value, std::numeric_limits<T>::min()) || std::cmp_greater(value, std::numeric_limits<T>::max()))
                detail::ThrowOutOfRange(index);
            return static_cast<T>(value);
        }
    }
    static int Match(lua_State* L, int index) { return detail::MatchInteger(L, index); }
};

template <std::floating_point T>
struct Stack<T> {
    static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
    static T Check(lua_State* L, int index)
    {
        if (lua_type(L, index) != LUA_TNUMBER)
            detail::ThrowTypeError(L, index, "number");
        return static_cast<T>(lua_tonumber(L, index));
    }
    static int Match(lua_State* L, int index)
    {
        if (lua_type(L, index) != LUA_TNUMBER)
            return 0;
        return lua_isinteger(L, index) ? 1 : 2;
    }
};

template <class T>
    requires std::is_enum_v<T>
struct Stack<T> {
    using Underlying = std::underlying_type_t<T>;
    static void Push(lua_State* L, T value) { Stack<Underlying>::Push(L, static_cast<Underlying>(value)); }
    static T Check(lua_State* L, int index) { return static_cast<T>(Stack<Underlying>::Check(L, index)); }
    static int Match(lua_State* L, int index) { return Stack<Underlying>::Match(L, index); }
};

// Views and C strings only go to Lua: read back, they would point into a Lua string that the next pop may free.
template <>
struct Stack<std::string_view> {
    static void Push(lua_State* L, std::string_view value) { lua_pushlstring(L, value.data(), value.size()); }
};

template <>
struct Stack<std::string> {
    static void Push(lua_State* L, const std::string& value) { lua_pushlstring(L, value.data(), value.size()); }
    static std::string Check(lua_State* L, int index) { return std::string(detail::CheckString(L, index)); }
    static int Match(lua_State* L, int index) { return detail::MatchString(L, index); }
};

// A null pointer travels as nil.
template <>
struct Stack<const char*> {
    static void Push(lua_State* L, const char* value)
    {
        if (value)
            lua_pushstring(L, value);
        else
            lua_pushnil(L);
    }
};

template <>
struct Stack<char*> {
    static void Push(lua_State* L, const char* value) { Stack<const char*>::Push(L, value); }
};

// String literals and character arrays, pushed up to their first NUL (lua_pushstring caches by address).
template <std::size_t N>
struct Stack<char[N]> {
    static void Push(lua_State* L, const char* value) { lua_pushstring(L, value); }
};

template <>
struct Stack<std::nullptr_t> {
    static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
};

// Bytes travel as Lua strings, NULs included.
template <>
struct Stack<Bytes> {
    static void Push(lua_State* L, const Bytes& value)
    {
        lua_pushlstring(L, reinterpret_cast<const char*>(value.data()), value.size());
    }
    static Bytes Check(lua_State* L, int index)
    {
        std::string_view text = detail::CheckString(L, index);
        return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), reinterpret_cast<const std::uint8_t*>(text.data()) + text.size());
    }
    static int Match(lua_State* L, int index) { return detail::MatchString(L, index); }
};

// A vector result is a new array table from 1, each element pushed as a result of its own type would be (objects by
// pointer as themselves, values as copies). Bytes are the exception above: a string.
template <class T>
struct Stack<std::vector<T>> {
    static void Push(lua_State* L, const std::vector<T>& values)
    {
        lua_createtable(L, static_cast<int>(values.size()), 0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            Stack<T>::Push(L, values[i]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    }
};

// A variant result is the alternative it holds, pushed as a result of that type would be; std::monostate is nil.
template <class... T>
struct Stack<std::variant<T...>> {
    static void Push(lua_State* L, const std::variant<T...>& value)
    {
        std::visit(
            [L](const auto& alternative) {
                using Alternative = std::remove_cvref_t<decltype(alternative)>;
                if constexpr (std::is_same_v<Alternative, std::monostate>)
                    lua_pushnil(L);
                else
                    Stack<Alternative>::Push(L, alternative);
            },
            value);
    }
};

// Nothing travels as nil: std::optional<std::string> is the nullable string ("" stays "").
template <class T>
struct Stack<std::optional<T>> {
    static constexpr bool kNullable = true;
    static void Push(lua_State* L, const std::optional<T>& value)
    {
        if (value)
            Stack<T>::Push(L, *value);
        else
            lua_pushnil(L);
    }
    static std::optional<T> Check(lua_State* L, int index)
        requires Checkable<T>
    {
        if (lua_isnoneornil(L, index))
            return std::nullopt;
        return Stack<T>::Check(L, index);
    }
    static int Match(lua_State* L, int index) { return lua_isnoneornil(L, index) ? 2 : Stack<T>::Match(L, index); }
};

} // namespace interop
