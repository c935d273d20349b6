// Host-side handles on Lua values: RAII registry references with identity comparison.
//
// A handle may be released on any thread and after its state has closed: on the state's thread the
// reference is freed at once, from another thread it waits for State::Tick, and once the state is gone
// releasing does nothing. Every other operation belongs on the state's thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "lua_interop/call.h"
#include "lua_interop/state_core.h"
#include "lua_interop/stack.h"

namespace interop {

// A dotted path ("a.b.c"): steps split at dots, a trailing dot adds none. Its steps are kept as Lua strings under the
// address of its text, so a path from a literal or a long-lived string is read again without touching its text.
class Path {
public:
    Path(const char* text) : Path(std::string_view(text), true) {}
    Path(const std::string& text) : Path(std::string_view(text), text.find('\0') == std::string::npos) {}
    Path(std::string_view text) : Path(text, false) {}

    std::string_view Text() const noexcept { return m_text; }
    // One step, no dot, ending at a NUL: written through Lua's own cache of C strings.
    bool SingleTerminated() const noexcept { return m_singleTerminated; }

private:
    // Inline, so that for a literal the scan for a dot is done by the compiler.
    Path(std::string_view text, bool terminated)
        : m_text(text), m_singleTerminated(terminated && !text.empty() && text.find('.') == std::string_view::npos)
    {
    }

    std::string_view m_text;
    bool m_singleTerminated;
};

namespace detail {

class Handle {
public:
    Handle() noexcept = default;
    Handle(const Handle& other);
    Handle(Handle&& other) noexcept;
    Handle& operator=(const Handle& other);
    Handle& operator=(Handle&& other) noexcept;
    ~Handle() { Release(); }

    // A null handle refers to nothing (and pushes nil).
    bool IsNull() const noexcept { return m_ref <= 0; }
    explicit operator bool() const noexcept { return !IsNull(); }

    // Drops the reference now; the handle becomes null.
    void Reset() noexcept { Release(); }

    // False once the state is closed (or for a handle that never had one).
    bool IsAlive() const noexcept { return m_core && m_core->L; }

    // The address of the referenced table, function, userdata or thread: its identity.
    const void* Identity() const noexcept { return m_id; }

    // Pushes the value onto a thread of the handle's own state.
    void Push(lua_State* L) const
    {
        if (m_core && CoreOf(L) != m_core.get()) [[unlikely]]
            ThrowOtherState();
        if (m_ref > 0)
            lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
        else
            lua_pushnil(L);
    }

protected:
    Handle(lua_State* L, int index);

    // Pushes the value onto the state's main thread (the L that Lua() gave).
    void PushOwn(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref); }

    // The main thread of the live state; throws LuaError for a null handle or a closed state.
    lua_State* Lua() const
    {
        if (!IsAlive()) [[unlikely]]
            ThrowNotAlive();
        return m_core->L;
    }

    std::shared_ptr<StateCore> m_core;
    int m_ref = LUA_NOREF;
    int m_type = LUA_TNIL;
    const void* m_id = nullptr;

private:
    void Release() noexcept;
    [[noreturn]] static void ThrowOtherState();
    [[noreturn]] void ThrowNotAlive() const;
};

} // namespace detail

// Any Lua value held by the host.
class Value : public detail::Handle {
public:
    Value() noexcept = default;
    static Value FromStack(lua_State* L, int index) { return Value(L, index); }

    int Type() const noexcept { return m_type; } // LUA_TNIL, LUA_TNUMBER, ...
    bool IsNil() const noexcept { return m_type == LUA_TNIL; }
    bool IsBoolean() const noexcept { return m_type == LUA_TBOOLEAN; }
    bool IsNumber() const noexcept { return m_type == LUA_TNUMBER; }
    bool IsInteger() const noexcept { return m_integer; }
    bool IsString() const noexcept { return m_type == LUA_TSTRING; }
    bool IsTable() const noexcept { return m_type == LUA_TTABLE; }
    bool IsFunction() const noexcept { return m_type == LUA_TFUNCTION; }
    bool IsUserdata() const noexcept { return m_type == LUA_TUSERDATA || m_type == LUA_TLIGHTUSERDATA; }

    // The value as T (TypeError when it does not convert).
    template <class T>
    T As() const;
    template <class T>
    bool Is() const;

    // Consistent with ==: raw equality, so the integer 1 and the float 1.0 are one key, as in a Lua table.
    std::size_t Hash() const noexcept { return m_hash; }
    friend bool operator==(const Value& a, const Value& b);

private:
    Value(lua_State* L, int index);

    bool m_integer = false;
    std::size_t m_hash = 0;
};

class Table : public detail::Handle {
public:
    Table() noexcept = default;
    // Throws TypeError when the value is not a table.
    static Table FromStack(lua_State* L, int index);

    // t[key] as Lua reads it (metamethods included).
    template <class T = Value, class K>
    T Get(const K& key) const;
    // t[key] without metamethods.
    template <class T = Value, class K>
    T RawGet(const K& key) const;
    template <class K, class V>
    void Set(const K& key, V&& value) const;

    // "a.b.c": each step indexed as Lua does; a nil on the way gives nil.
    template <class T = Value>
    T GetPath(const Path& path) const;
    // "a.b.c" = value, creating the missing tables on the way.
    template <class V>
    void SetPath(const Path& path, V&& value) const;

    // #t (with __len).
    lua_Integer Length() const;

    // Calls f(key, value) for every pair in next order, converted to K and V; f may return false to stop.
    // A traversal that the table's changes break (a key removed and the table grown) throws LuaError.
    template <class K = Value, class V = Value, class F>
    void ForEach(F&& f) const;

    // A new table stored at t[key], returned.
    template <class K>
    Table CreateTable(const K& key) const;

    friend bool operator==(const Table& a, const Table& b) noexcept { return a.m_id == b.m_id; }

private:
    friend struct Stack<Table>;
    Table(lua_State* L, int index) : Handle(L, index) {}
};

class Function : public detail::Handle {
public:
    Function() noexcept = default;
    // Throws TypeError when the value is not a function.
    static Function FromStack(lua_State* L, int index);

    // Calls in protected mode; R is void (results dropped) or the type of the first result.
    template <class R = void, class... A>
    R Call(A&&... args) const;
    // Several results: CallMulti<int, std::string>(...) gives a tuple, CallMulti(...) every result as values.
    template <class... R, class... A>
    auto CallMulti(A&&... args) const;

    friend bool operator==(const Function& a, const Function& b) noexcept { return a.m_id == b.m_id; }

private:
    friend struct Stack<Function>;
    Function(lua_State* L, int index) : Handle(L, index) {}
};

template <>
struct Stack<Value> {
    static constexpr bool kNullable = true;
    static void Push(lua_State* L, const Value& value) { value.Push(L); }
    static Value Check(lua_State* L, int index) { return Value::FromStack(L, index); }
    static int Match(lua_State*, int) { return 1; }
};

// nil converts to a null handle.
template <>
struct Stack<Table> {
    static constexpr bool kNullable = true;
    static void Push(lua_State* L, const Table& value) { value.Push(L); }
    static Table Check(lua_State* L, int index)
    {
        if (lua_isnoneornil(L, index))
            return {};
        if (lua_type(L, index) != LUA_TTABLE)
            detail::ThrowTypeError(L, index, "table");
        return Table(L, index);
    }
    static int Match(lua_State* L, int index) { return lua_istable(L, index) ? 2 : lua_isnoneornil(L, index) ? 1 : 0; }
};

template <>
struct Stack<Function> {
    static constexpr bool kNullable = true;
    static void Push(lua_State* L, const Function& value) { value.Push(L); }
    static Function Check(lua_State* L, int index)
    {
        if (lua_isnoneornil(L, index))
            return {};
        if (lua_type(L, index) != LUA_TFUNCTION)
            detail::ThrowTypeError(L, index, "function");
        return Function(L, index);
    }
    static int Match(lua_State* L, int index)
    {
        return lua_isfunction(L, index) ? 2 : lua_isnoneornil(L, index) ? 1 : 0;
    }
};

namespace detail {

// A value lua_rawset takes as a key: neither nil nor NaN.
bool IsValidKey(lua_State* L, int index);
// t[key] for the key at -1 and the table at index `table` of Lua type `type` (known to the caller); the value
// replaces the key. Returns the value's type. Metamethods run in a protected call.
int PushIndexed(lua_State* L, int table, int type);
// The same through a protected call whatever the value at `table` is.
int PushIndexedProtected(lua_State* L, int table);
// t[key] = value for the key at -2 and the value at -1, which are popped; validKey: the key is known not to be
// nil or NaN.
void StoreIndexed(lua_State* L, int table, int type, bool validKey);
void StoreIndexedProtected(lua_State* L, int table);
// The stack slots a dotted path may take: a path of n characters has at most n steps (steps may be empty),
// each leaving one value; the rest is for a protected call.
inline int PathSlots(const Path& path)
{
    return static_cast<int>(path.Text().size()) + 8;
}

// The cached Lua strings of a path's steps (split) or of a key; a null data() for a path too long to keep.
inline std::span<const int> CachedKeys(lua_State* L, std::string_view text, bool split)
{
    return CoreOf(L)->keys.Find(L, text, split);
}

// t[key] for the table-like value at -1 of Lua type `type` and the key that pushKey() pushes (twice at most);
// pushes the value and returns its type.
template <class PushKey>
[[gnu::always_inline]] inline int IndexStep(lua_State* L, int type, PushKey pushKey)
{
    if (type == LUA_TTABLE) {
        // A key that is there runs no metamethod: only a miss on a table with a metatable needs the protected way.
        pushKey();
        int found = lua_rawget(L, -2);
        if (found != LUA_TNIL || !lua_getmetatable(L, -2))
            return found;
        lua_pop(L, 2);
    }
    pushKey();
    return PushIndexedProtected(L, -2);
}

// The same for the key string under registry reference ref.
inline int PushStep(lua_State* L, int type, int ref)
{
    return IndexStep(L, type, [L, ref] { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); });
}

// Walks the cached step keys of a path from the table at -1 as PushPath does.
inline int PushSteps(lua_State* L, std::span<const int> refs)
{
    int type = LUA_TTABLE;
    for (int ref : refs) {
        type = PushStep(L, type, ref);
        if (type == LUA_TNIL)
            break;
    }
    return type;
}

// t[key] = value for the table at -2 and the value at -1 (popped), under a NUL-terminated key: a set finds the key
// through Lua's own cache of C strings more cheaply than through a pushed one.
inline void StoreField(lua_State* L, const char* key)
{
    if (!lua_getmetatable(L, -2)) {
        lua_setfield(L, -2, key);
        return;
    }
    lua_pop(L, 1);
    lua_pushstring(L, key);
    lua_insert(L, -2);
    StoreIndexedProtected(L, -3);
}

// t[key] = value for the table-like value at -3 of Lua type `type`, a string key at -2 and the value at -1 (both
// popped).
inline void StoreKeyed(lua_State* L, int type)
{
    if (type == LUA_TTABLE) {
        if (!lua_getmetatable(L, -3)) {
            lua_rawset(L, -3);
            return;
        }
        lua_pop(L, 1);
    }
    StoreIndexedProtected(L, -3);
}

// Walks path from the table at -1, pushing each step's value; returns the type of the last one pushed, the
// result (nil when a step is nil). An empty path pushes nothing: the table itself is the result. refs: the path's
// cached step keys, or none for one too long to keep.
int PushPath(lua_State* L, const Path& path, std::span<const int> refs);
// Walks all but the last step of path from the table at -1 (creating missing tables), leaving the parent of the
// last step and then that step's key on top; returns the parent's Lua type.
int PushPathParent(lua_State* L, const Path& path, std::span<const int> refs);

lua_Integer TableLength(lua_State* L, int table);
// lua_next in a protected call: a key the table no longer knows is a LuaError instead of a longjmp.
bool Next(lua_State* L, int table);

// The value at index, of Lua type `type`, as T: an integer takes one API call.
template <class T>
T ToHostTyped(lua_State* L, int index, int type)
{
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (type == LUA_TNUMBER) {
            int isInteger = 0;
            lua_Integer value = lua_tointegerx(L, index, &isInteger);
            if (isInteger && std::in_range<T>(value)) [[likely]]
                return static_cast<T>(value);
        }
    }
    return ToHost<T>(L, index);
}

// The value at the dotted path from the table at -1, as T.
template <class T>
T ReadPath(lua_State* L, const Path& path)
{
    std::span<const int> refs = CachedKeys(L, path.Text(), true);
    int type = refs.size() == 1 ? PushStep(L, LUA_TTABLE, refs.front()) : refs.data() ? PushSteps(L, refs) : PushPath(L, path, refs);
    return ToHostTyped<T>(L, -1, type);
}

// Stores value at the dotted path from the table at -1, creating the missing tables on the way.
template <class V>
void WritePath(lua_State* L, const Path& path, V&& value)
{
    if (path.SingleTerminated()) {
        PushArg(L, std::forward<V>(value));
        StoreField(L, path.Text().data());
        return;
    }
    int type = PushPathParent(L, path, CachedKeys(L, path.Text(), true));
    PushArg(L, std::forward<V>(value));
    StoreKeyed(L, type);
}

// Keys whose host type never gives nil or NaN.
template <class K>
inline constexpr bool kValidKey = std::is_integral_v<Bare<K>> || std::is_same_v<Bare<K>, std::string> ||
                                  std::is_same_v<Bare<K>, std::string_view> || std::is_array_v<Bare<K>>;

// String literals are cached as Lua strings by their address.
template <class K>
inline constexpr bool kTextKey = std::is_array_v<Bare<K>>;

// The registry reference of the Lua string for a literal key (up to its first NUL, as lua_pushstring reads it).
template <std::size_t N>
int KeyRef(lua_State* L, const char (&key)[N])
{
    std::size_t size = 0;
    while (size < N && key[size] != '\0')
        ++size;
    return CachedKeys(L, std::string_view(key, size), false).front();
}

template <class... R, std::size_t... I>
std::tuple<R...> ResultsAt(lua_State* L, int first, std::index_sequence<I...>)
{
    return std::tuple<R...>(ToHost<R>(L, first + static_cast<int>(I))...);
}

} // namespace detail

template <class T>
T Value::As() const
{
    lua_State* L = Lua();
    detail::StackGuard guard(L, 2);
    PushOwn(L);
    return detail::ToHost<T>(L, -1);
}

template <class T>
bool Value::Is() const
{
    lua_State* L = Lua();
    detail::StackGuard guard(L, 2);
    PushOwn(L);
    return Stack<T>::Match(L, -1) > 0;
}

template <class T, class K>
T Table::Get(const K& key) const
{
    lua_State* L = Lua();
    detail::StackGuard guard(L, 6);
    PushOwn(L);
    int type;
    if constexpr (detail::kTextKey<K>)
        type = detail::PushStep(L, LUA_TTABLE, detail::KeyRef(L, key));
    else {
        detail::PushArg(L, key);
        type = detail::PushIndexed(L, -2, LUA_TTABLE);
    }
    return detail::ToHostTyped<T>(L, -1, type);
}

template <class T, class K>
T Table::RawGet(const K& key) const
{
    lua_State* L = Lua();
    detail::StackGuard guard(L, 3);
    PushOwn(L);
    detail::PushArg(L, key);
    lua_rawget(L, -2);
    return detail::ToHost<T>(L, -1);
}

template <class K, class V>
void Table::Set(const K& key, V&& value) const
{
    lua_State* L = Lua();
    detail::StackGuard guard(L, 8);
    PushOwn(L);
    if constexpr (detail::kTextKey<K>) {
        detail::PushArg(L, std::forward<V>(value));
        detail::StoreField(L, key);
    } else {
        detail::PushArg(L, key);
        detail::PushArg(L, std::forward<V>(value));
        detail::StoreIndexed(L, -3, LUA_TTABLE, detail::kValidKey<K>);
    }
}

template <class T>
T Table::GetPath(const Path& path) const
{
    lua_State* L = Lua();
    detail::StackGuard guard(L, detail::PathSlots(path));
    PushOwn(L);
    return detail::ReadPath<T>(L, path);
}

template <class V>
void Table::SetPath(const Path& path, V&& value) const
{
    lua_State* L = Lua();
    detail::StackGuard guard(L, detail::PathSlots(path));
    PushOwn(L);
    detail::WritePath(L, path, std::forward<V>(value));
}

template <class K, class V, class F>
void Table::ForEach(F&& f) const
{
    lua_State* L = Lua();
    detail::StackGuard guard(L, 8);
    PushOwn(L);
    int table = lua_gettop(L);
    lua_pushnil(L);
    while (detail::Next(L, table)) {
        K key = detail::ToHost<K>(L, -2);
        V value = detail::ToHost<V>(L, -1);
        lua_pop(L, 1);
        if constexpr (std::is_same_v<std::invoke_result_t<F&, K&, V&>, bool>) {
            if (!f(key, value))
                return;
        } else {
            f(key, value);
        }
    }
}

template <class K>
Table Table::CreateTable(const K& key) const
{
    lua_State* L = Lua();
    detail::StackGuard guard(L, 8);
    PushOwn(L);
    detail::PushArg(L, key);
    lua_newtable(L);
    Table created(L, -1);
    detail::StoreIndexed(L, -3, LUA_TTABLE, detail::kValidKey<K>);
    return created;
}

template <class R, class... A>
R Function::Call(A&&... args) const
{
    lua_State* L = Lua();
    detail::StackGuard guard(L, static_cast<int>(sizeof...(A)) + 4);
    int handler = detail::PushMessageHandler(L, guard.Top());
    PushOwn(L);
    (detail::PushArg(L, std::forward<A>(args)), ...);
    detail::CallProtected(L, handler, static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1);
    if constexpr (!std::is_void_v<R>)
        return detail::ToHost<R>(L, handler + 1);
}

template <class... R, class... A>
auto Function::CallMulti(A&&... args) const
{
    lua_State* L = Lua();
    detail::StackGuard guard(L, static_cast<int>(sizeof...(A)) + 4);
    int handler = detail::PushMessageHandler(L, guard.Top());
    PushOwn(L);
    (detail::PushArg(L, std::forward<A>(args)), ...);
    if constexpr (sizeof...(R) == 0) {
        detail::CallProtected(L, handler, static_cast<int>(sizeof...(A)), LUA_MULTRET);
        std::vector<Value> results;
        for (int i = handler + 1, top = lua_gettop(L); i <= top; ++i)
            results.push_back(Value::FromStack(L, i));
        return results;
    } else {
        detail::CallProtected(L, handler, static_cast<int>(sizeof...(A)), static_cast<int>(sizeof...(R)));
        return detail::ResultsAt<R...>(L, handler + 1, std::index_sequence_for<R...>{});
    }
}

} // namespace interop

template <>
struct std::hash<interop::Value> {
    std::size_t operator()(const interop::Value& value) const noexcept { return value.Hash(); }
};

template <>
struct std::hash<interop::Table> {
    std::size_t operator()(const interop::Table& value) const noexcept { return std::hash<const void*>{}(value.Identity()); }
};

template <>
struct std::hash<interop::Function> {
    std::size_t operator()(const interop::Function& value) const noexcept { return std::hash<const void*>{}(value.Identity()); }
};
