// The baseline: the same functions and classes bound by hand on the plain Lua C API, doing the same checks:
// an argument type check on every call, the weak-handle check on every use of a host object, a class with
// methods and properties behind one __index function, and a base-class check for inherited methods.
#include "bench/lua_interop/plain_api.h"

#include <new>
#include <utility>

namespace bench {
namespace {

struct CounterBox {
    Counter* object;
    // Expires with the Counter's alive pointer, without keeping the Counter itself alive.
    std::weak_ptr<const void> token;
};

struct DerivedBox {
    Derived* object;
};

constexpr const char* kCounter = "Plain.Counter";
constexpr const char* kBase = "Plain.Base";
constexpr const char* kDerived = "Plain.Derived";
constexpr const char* kVec3 = "Plain.Vec3";
constexpr lua_Integer kValueProperty = 1;

// Raises a Lua error, and so does not return, for a foreign type or an expired token; the pointer
// is handed out only after both checks.
Counter* CheckCounter(lua_State* L, int index)
{
    auto* box = static_cast<CounterBox*>(luaL_checkudata(L, index, kCounter));
    if (box->token.expired())
        luaL_error(L, "attempt to use a destroyed %s", kCounter);
    return box->object;
}

// Tries the derived type first with luaL_testudata, which yields null instead of raising, and lets
// C++ convert Derived* to Base*. Anything else must be a kBase userdata, whose block is read as a
// bare Base*.
Base* CheckBase(lua_State* L, int index)
{
    if (auto* box = static_cast<DerivedBox*>(luaL_testudata(L, index, kDerived)))
        return box->object;
    return *static_cast<Base**>(luaL_checkudata(L, index, kBase));
}

int Add(lua_State* L)
{
    lua_pushinteger(L, luaL_checkinteger(L, 1) + luaL_checkinteger(L, 2));
    return 1;
}

// Three results from one argument: 4 gives 4, 2.0 and true.
int Triple(lua_State* L)
{
    lua_Integer n = luaL_checkinteger(L, 1);
    lua_pushinteger(L, n);
    lua_pushnumber(L, static_cast<lua_Number>(n) * 0.5);
    lua_pushboolean(L, n > 0);
    return 3;
}

int MakeVec(lua_State* L)
{
    // Arguments are checked before the userdata is allocated, and braces fix the order from left
    // to right.
    Vec3 value{luaL_checknumber(L, 1), luaL_checknumber(L, 2), luaL_checknumber(L, 3)};
    ::new (lua_newuserdatauv(L, sizeof(Vec3), 0)) Vec3(value);
    luaL_setmetatable(L, kVec3);
    return 1;
}

int CounterAdd(lua_State* L)
{
    Counter* counter = CheckCounter(L, 1);
    lua_pushinteger(L, counter->Add(luaL_checkinteger(L, 2)));
    return 1;
}

// Methods first, then properties: upvalue 1 is the method table, upvalue 2 maps property names to ids.
int CounterIndex(lua_State* L)
{
    // Works on a copy of the key, since lua_rawget replaces it with the result and the second
    // lookup needs it again. A method is returned without checking the object; the method does
    // that when called.
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL)
        return 1;
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TNUMBER && lua_tointeger(L, -1) == kValueProperty) {
        lua_pushinteger(L, CheckCounter(L, 1)->value);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

int CounterNewIndex(lua_State* L)
{
    // The name is judged before the object and the value: assigning to "Add" raises here, whatever
    // the value.
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL)
        return luaL_error(L, "cannot assign to a method");
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNUMBER || lua_tointeger(L, -1) != kValueProperty)
        return luaL_error(L, "no such property");
    Counter* counter = CheckCounter(L, 1);
    counter->value = luaL_checkinteger(L, 3);
    return 0;
}

// An unknown name yields nil. The property table in upvalue 2 is not consulted.
int MethodIndex(lua_State* L)
{
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    return 1;
}

int NoNewIndex(lua_State* L)
{
    return luaL_error(L, "no such property");
}

// Runs only the destructor, to release the weak token; Lua frees the block itself.
int CounterGc(lua_State* L)
{
    static_cast<CounterBox*>(lua_touserdata(L, 1))->~CounterBox();
    return 0;
}

int BaseAccumulate(lua_State* L)
{
    Base* base = CheckBase(L, 1);
    lua_pushinteger(L, base->Accumulate(luaL_checkinteger(L, 2)));
    return 1;
}

// A class metatable whose __index and __newindex close over a method table and a property table.
void NewClass(lua_State* L, const char* name, lua_CFunction index, lua_CFunction newIndex)
{
    luaL_newmetatable(L, name);
    // An absolute index, because the pushes below shift the relative ones.
    int metatable = lua_gettop(L);
    lua_newtable(L); // methods
    lua_newtable(L); // properties
    lua_pushinteger(L, kValueProperty);
    lua_setfield(L, -2, "value");
    // The first push copies the method table and moves everything down by one, so the same -2 then
    // names the property table. That gives upvalues 1 and 2 in the order the index functions
    // expect.
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, index, 2);
    lua_setfield(L, metatable, "__index");
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, newIndex, 2);
    lua_setfield(L, metatable, "__newindex");
    lua_pop(L, 1); // leaves the metatable and the method table
}

// Pushes nil when nothing is stored under this address.
void PushCached(lua_State* L, void* key)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
}

} // namespace

void RegisterPlain(lua_State* L)
{
    lua_newtable(L);
    lua_pushcfunction(L, Add);
    lua_setfield(L, -2, "Add");
    lua_pushcfunction(L, Triple);
    lua_setfield(L, -2, "Triple");
    lua_pushcfunction(L, MakeVec);
    lua_setfield(L, -2, "MakeVec");
    lua_setglobal(L, "Plain");

    // NewClass leaves the method table on top, so Add goes there; popping it exposes the
    // metatable, which takes __gc. Lua marks an object for finalization only if __gc is present
    // when the metatable is set, so this must precede the first PushPlainCounter.
    NewClass(L, kCounter, CounterIndex, CounterNewIndex);
    lua_pushcfunction(L, CounterAdd);
    lua_setfield(L, -2, "Add");
    lua_pop(L, 1);
    lua_pushcfunction(L, CounterGc);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);

    NewClass(L, kBase, MethodIndex, NoNewIndex);
    lua_pushcfunction(L, BaseAccumulate);
    lua_setfield(L, -2, "Accumulate");
    lua_pop(L, 2);
    // No lookup leads from Derived to Base, so the inherited method is entered again in Derived's
    // own table; CheckBase accepts both types.
    NewClass(L, kDerived, MethodIndex, NoNewIndex);
    lua_pushcfunction(L, BaseAccumulate);
    lua_setfield(L, -2, "Accumulate");
    lua_pop(L, 2);

    luaL_newmetatable(L, kVec3);
    lua_pop(L, 1);
}

// Pushes one userdata per Counter: a repeated push finds the first one in the registry, which also
// keeps it from being collected while the state is open.
void PushPlainCounter(lua_State* L, Counter& counter)
{
    PushCached(L, &counter);
    if (!lua_isnil(L, -1))
        return;
    lua_pop(L, 1);
    ::new (lua_newuserdatauv(L, sizeof(CounterBox), 0)) CounterBox{&counter, counter.alive};
    // Set only after the box is constructed, so that __gc never destroys an unbuilt one.
    luaL_setmetatable(L, kCounter);
    // lua_rawsetp pops its value, so a copy is stored and the original stays as the result.
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &counter);
}

// Cached by address like the Counter, but the box holds no token: the Derived must outlive its use
// from Lua. A bare pointer also needs no __gc.
void PushPlainDerived(lua_State* L, Derived& derived)
{
    PushCached(L, &derived);
    if (!lua_isnil(L, -1))
        return;
    lua_pop(L, 1);
    ::new (lua_newuserdatauv(L, sizeof(DerivedBox), 0)) DerivedBox{&derived};
    luaL_setmetatable(L, kDerived);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &derived);
}

} // namespace bench
