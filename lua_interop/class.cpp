// Registering host classes: metatables, class tables, member lookup with inheritance.
//
// Each class has, in the registry under its ClassInfo, a metatable holding four tables: its own members
// (methods as functions, properties and events as member userdata), its lookup table (own members plus
// those of its bases, cached on first use), its static members and its class table.
#include "lua_interop/class.h"

#include <array>
#include <stdexcept>

#include <fmt/format.h>

#include "lua_interop/guard.h"
#include "lua_interop/host_class.h"
#include "lua_interop/seal.h"
#include "lua_interop/state.h"

namespace interop::detail {
namespace {

const char kOwnKey = 0;
const char kLookupKey = 0;
const char kStaticsKey = 0;
const char kClassTableKey = 0;
const char kOwnMetaKey = 0;

constexpr std::array<std::string_view, 7> kReservedMeta = {"__index", "__newindex", "__gc", "__name", "__metatable", "__mode", "__close"};

bool IsReservedMeta(std::string_view name)
{
    for (std::string_view reserved : kReservedMeta) {
        if (name == reserved)
            return true;
    }
    return false;
}

// Pushes the metatable of info in this state; false (nothing pushed) when the class is not registered here.
bool PushMetatableOf(lua_State* L, const ClassInfo& info)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &info) == LUA_TTABLE)
        return true;
    lua_pop(L, 1);
    return false;
}

bool PushClassField(lua_State* L, const ClassInfo& info, const char* key)
{
    if (!PushMetatableOf(L, info))
        return false;
    lua_rawgetp(L, -1, key);
    lua_remove(L, -2);
    return true;
}

std::string KeyText(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING)
        return lua_tostring(L, index);
    // Appended, not "[" + ...: GCC 12 reports a false -Wrestrict for that at -O3.
    std::string text = "[";
    text += TypeName(L, index);
    text += ']';
    return text;
}

// Pushes the member named by the key at index key (function, member userdata or nil) from the lookup table
// at index lookup, else from the bases, caching what a base supplies.
void PushInstanceMember(lua_State* L, int lookup, const ClassInfo& info, int key)
{
    lua_pushvalue(L, key);
    if (lua_rawget(L, lookup) != LUA_TNIL)
        return;
    lua_pop(L, 1);
    for (const ClassInfo::Base& base : info.bases) {
        if (!PushClassField(L, *base.info, &kLookupKey))
            continue;
        PushInstanceMember(L, lua_gettop(L), *base.info, key);
        lua_remove(L, -2);
        if (!lua_isnil(L, -1)) {
            lua_pushvalue(L, key);
            lua_pushvalue(L, -2);
            lua_rawset(L, lookup);
            return;
        }
        lua_pop(L, 1);
    }
    lua_pushnil(L);
}

[[noreturn]] void ThrowReplacedUpvalue()
{
    throw std::runtime_error("a host class function whose upvalue was replaced");
}

// The registered class that upvalue n names; anything else put there (debug.setupvalue) is an error.
const ClassInfo& UpvalueClass(lua_State* L, int n)
{
    const ClassInfo* info = ToClass(L, lua_upvalueindex(n));
    if (!info)
        ThrowReplacedUpvalue();
    return *info;
}

// After a miss in the lookup table (upvalue 1): the member of that name from the bases, cached; returns its type.
int PushInheritedEntry(lua_State* L, int key)
{
    lua_pop(L, 1);
    PushInstanceMember(L, lua_upvalueindex(1), UpvalueClass(L, 2), key);
    return lua_type(L, -1);
}

// Pushes the entry for the key at index key of the lookup table, upvalue 1 (cached members of the bases included);
// returns its type.
inline int PushLookupEntry(lua_State* L, int key)
{
    // Only a table is looked into: whatever it holds is checked before use.
    if (lua_type(L, lua_upvalueindex(1)) != LUA_TTABLE) [[unlikely]]
        ThrowReplacedUpvalue();
    lua_pushvalue(L, key);
    int type = lua_rawget(L, lua_upvalueindex(1));
    return type != LUA_TNIL ? type : PushInheritedEntry(L, key);
}

int InstanceIndex(lua_State* L)
{
    // The hot path, a method or property already in the lookup table, takes three API calls.
    if (PushLookupEntry(L, 2) != LUA_TUSERDATA)
        return 1;
    Member* member = ToMember(L, -1);
    return member ? member->Get(L, 1) : 1;
}

[[noreturn]] void ThrowReadOnly(lua_State* L, int classUpvalue)
{
    throw std::runtime_error(fmt::format("property '{}' of {} is read-only", KeyText(L, 2), UpvalueClass(L, classUpvalue).name));
}

[[noreturn]] void ThrowBadValue(lua_State* L, int classUpvalue, const ArgError& e)
{
    throw std::runtime_error(fmt::format("bad value for property '{}' of {} ({})", KeyText(L, 2), UpvalueClass(L, classUpvalue).name, e.what()));
}

// Assigns the value at index 3 (key at 2) through a property; self is the instance's index, or 0 for a static.
// The class, for messages, is upvalue classUpvalue.
inline void WriteProperty(lua_State* L, Member& member, int self, int classUpvalue)
{
    if (!member.Writable())
        ThrowReadOnly(L, classUpvalue);
    try {
        member.Set(L, self, 3);
    } catch (const ArgError& e) {
        ThrowBadValue(L, classUpvalue, e);
    }
}

[[noreturn]] void RefuseWrite(lua_State* L, int type, const Member* member)
{
    const ClassInfo& info = UpvalueClass(L, 2);
    if (type == LUA_TFUNCTION)
        throw std::runtime_error(fmt::format("cannot assign to method '{}' of {}", KeyText(L, 2), info.name));
    if (member)
        throw std::runtime_error(fmt::format("cannot assign to event '{}' of {} (use :Add and :Remove)", KeyText(L, 2), info.name));
    throw std::runtime_error(fmt::format("{} has no property '{}'", info.name, KeyText(L, 2)));
}

int InstanceNewIndex(lua_State* L)
{
    int type = PushLookupEntry(L, 2);
    Member* member = type == LUA_TUSERDATA ? ToMember(L, -1) : nullptr;
    if (!member || member->MemberKind() != Member::Kind::PROPERTY) [[unlikely]]
        RefuseWrite(L, type, member);
    WriteProperty(L, *member, 1, 2);
    return 0;
}

enum class Found { NOTHING, FIELD, MEMBER };

// Pushes the raw entry for the key at index key of the class's table under `table`; false (nothing pushed)
// when there is none.
bool PushClassEntry(lua_State* L, const ClassInfo& info, const char* table, int key)
{
    if (!PushClassField(L, info, table))
        return false;
    lua_pushvalue(L, key);
    bool found = lua_rawget(L, -2) != LUA_TNIL;
    lua_remove(L, -2);
    if (!found)
        lua_pop(L, 1);
    return found;
}

// What a class table offers for the key at index key: (with fields) the raw fields of the class table, then
// its own static members, then the same of its bases. Pushes it unless nothing is found.
Found PushStatic(lua_State* L, const ClassInfo& info, int key, bool fields)
{
    if (fields && PushClassEntry(L, info, &kClassTableKey, key))
        return Found::FIELD;
    if (PushClassEntry(L, info, &kStaticsKey, key))
        return Found::MEMBER;
    for (const ClassInfo::Base& base : info.bases) {
        if (Found found = PushStatic(L, *base.info, key, true); found != Found::NOTHING)
            return found;
    }
    return Found::NOTHING;
}

int ClassIndex(lua_State* L)
{
    switch (PushStatic(L, UpvalueClass(L, 1), 2, false)) {
    case Found::NOTHING:
        lua_pushnil(L);
        return 1;
    case Found::FIELD:
        return 1;
    case Found::MEMBER:
        Member* member = ToMember(L, -1);
        return member ? member->Get(L, 0) : 1;
    }
    return 0;
}

int ClassNewIndex(lua_State* L)
{
    Member* member = PushStatic(L, UpvalueClass(L, 1), 2, false) == Found::MEMBER ? ToMember(L, -1) : nullptr;
    if (!member) {
        // A plain field of the class table.
        if (lua_type(L, 1) != LUA_TTABLE)
            ThrowTypeError(L, 1, "table");
        if (!IsValidKey(L, 2))
            throw std::runtime_error("index is nil or NaN");
        lua_settop(L, 3);
        lua_rawset(L, 1);
        return 0;
    }
    WriteProperty(L, *member, 0, 1);
    return 0;
}

// Whether the class has `name` in its own table under `key`; a class without that table counts as owning it, so
// nothing is handed down to it.
bool Owns(lua_State* L, const ClassInfo& info, const char* key, std::string_view name)
{
    if (!PushClassField(L, info, key))
        return true;
    lua_pushlstring(L, name.data(), name.size());
    bool owned = lua_rawget(L, -2) != LUA_TNIL;
    lua_pop(L, 2);
    return owned;
}

// A derived class that cached a base's member of this name looks it up anew.
void ForgetInherited(lua_State* L, const ClassInfo& info, std::string_view name)
{
    for (const ClassInfo::Derived& derived : info.derived) {
        if (Owns(L, *derived.info, &kOwnKey, name))
            continue;
        PushClassField(L, *derived.info, &kLookupKey);
        lua_pushlstring(L, name.data(), name.size());
        lua_pushnil(L);
        lua_rawset(L, -3);
        lua_pop(L, 1);
        ForgetInherited(L, *derived.info, name);
    }
}

// Files the member at the top of the stack under `name` in the class's own table and its lookup cache.
void Publish(lua_State* L, const ClassInfo& info, int own, std::string_view name)
{
    int value = lua_gettop(L);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, value);
    lua_rawset(L, own);
    PushClassField(L, info, &kLookupKey);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, value);
    lua_rawset(L, -3);
    ForgetInherited(L, info, name);
}

// Gives the metamethod at the top of the stack to the derived classes that have none of their own.
void HandDownMeta(lua_State* L, const ClassInfo& info, std::string_view name)
{
    int function = lua_gettop(L);
    for (const ClassInfo::Derived& derived : info.derived) {
        if (Owns(L, *derived.info, &kOwnMetaKey, name))
            continue;
        PushMetatableOf(L, *derived.info);
        lua_pushlstring(L, name.data(), name.size());
        lua_pushvalue(L, function);
        lua_rawset(L, -3);
        lua_pop(L, 1);
        lua_pushvalue(L, function);
        HandDownMeta(L, *derived.info, name);
        lua_pop(L, 1);
    }
}

void InheritMeta(lua_State* L, int metatable, const ClassInfo& info)
{
    for (const ClassInfo::Base& base : info.bases) {
        PushMetatableOf(L, *base.info);
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            if (lua_type(L, -2) == LUA_TSTRING) {
                std::string_view name = lua_tostring(L, -2);
                if (name.starts_with("__") && !IsReservedMeta(name)) {
                    lua_pushvalue(L, -2);
                    if (lua_rawget(L, metatable) == LUA_TNIL) {
                        lua_pushvalue(L, -3);
                        lua_pushvalue(L, -3);
                        lua_rawset(L, metatable);
                    }
                    lua_pop(L, 1);
                }
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
}

void NewTableAt(lua_State* L, int metatable, const char* key)
{
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, metatable, key);
}

std::string_view LastStep(std::string_view path)
{
    std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? path : path.substr(dot + 1);
}

} // namespace

ClassRegistrar::ClassRegistrar(State& state, ClassInfo& info, std::string_view path, std::string_view doc)
    : m_L(state.L()), m_info(info)
{
    lua_State* L = m_L;
    StackGuard guard(L);
    if (PushMetatableOf(L, info)) {
        if (info.name != path)
            throw std::logic_error(fmt::format("{} is already registered as {}", path, info.name));
        return;
    }
    for (const ClassInfo::Base& base : info.bases) {
        if (!PushMetatableOf(L, *base.info))
            throw std::logic_error(fmt::format("the base {} of {} must be registered first", base.info->DisplayName(), path));
        lua_pop(L, 1);
    }

    PushNamespace(L, path);
    int classTable = lua_gettop(L);
    if (lua_getmetatable(L, classTable))
        throw std::logic_error(fmt::format("{} is already a class", path));
    info.name = std::string(path);

    lua_createtable(L, 0, 12);
    int metatable = lua_gettop(L);
    NewTableAt(L, metatable, &kOwnKey);
    NewTableAt(L, metatable, &kLookupKey);
    int lookup = lua_gettop(L);
    NewTableAt(L, metatable, &kStaticsKey);
    NewTableAt(L, metatable, &kOwnMetaKey);
    lua_pushvalue(L, classTable);
    lua_rawsetp(L, metatable, &kClassTableKey);

    lua_pushvalue(L, lookup);
    lua_pushlightuserdata(L, &info);
    lua_pushcclosure(L, Guarded<InstanceIndex>, 2);
    lua_setfield(L, metatable, "__index");
    lua_pushvalue(L, lookup);
    lua_pushlightuserdata(L, &info);
    lua_pushcclosure(L, Guarded<InstanceNewIndex>, 2);
    lua_setfield(L, metatable, "__newindex");
    if (info.finalized) {
        lua_pushcfunction(L, Guarded<CollectBox>);
        lua_setfield(L, metatable, "__gc");
    }
    lua_pushlstring(L, path.data(), path.size());
    lua_setfield(L, metatable, "__name");
    SealMetatable(L, metatable, path);
    InheritMeta(L, metatable, info);
    if (lua_getfield(L, metatable, "__tostring") == LUA_TNIL) {
        lua_pushcfunction(L, Guarded<DescribeBox>);
        lua_setfield(L, metatable, "__tostring");
    }
    lua_pop(L, 1);
    lua_pushvalue(L, metatable);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &info);
    std::vector<int>& metatables = CoreOf(L)->metatables;
    if (metatables.size() <= info.id)
        metatables.resize(info.id + 1, LUA_NOREF);
    lua_pushvalue(L, metatable);
    metatables[info.id] = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_createtable(L, 0, 3);
    lua_pushlightuserdata(L, &info);
    lua_pushcclosure(L, Guarded<ClassIndex>, 1);
    lua_setfield(L, -2, "__index");
    lua_pushlightuserdata(L, &info);
    lua_pushcclosure(L, Guarded<ClassNewIndex>, 1);
    lua_setfield(L, -2, "__newindex");
    MarkClassTable(L, lua_gettop(L), info);
    SealMetatable(L, -1, path);
    lua_setmetatable(L, classTable);

    Doc& record = AddDoc(L, std::string(path), "class", doc, {});
    for (const ClassInfo::Base& base : info.bases)
        record.bases.push_back(base.info->name);
}

void ClassRegistrar::Method(std::string_view name, std::unique_ptr<Overload> overload, std::string_view doc)
{
    lua_State* L = m_L;
    StackGuard guard(L);
    PushClassField(L, m_info, &kOwnKey);
    int own = lua_gettop(L);
    lua_pushlstring(L, name.data(), name.size());
    int type = lua_rawget(L, own);
    if (type == LUA_TFUNCTION) {
        AddOverload(L, -1, std::move(overload));
    } else if (type != LUA_TNIL) {
        throw std::logic_error(fmt::format("{}.{} is already a property or event", m_info.name, name));
    } else {
        PushFunctionBox(L, std::string(name), 1, std::move(overload));
        Publish(L, m_info, own, name);
    }
    AddDoc(L, fmt::format("{}:{}", m_info.name, name), "method", doc, m_info.name);
}

void ClassRegistrar::AddMember(std::string_view name, std::unique_ptr<Member> member, std::string_view kind, std::string_view doc)
{
    lua_State* L = m_L;
    StackGuard guard(L);
    PushClassField(L, m_info, &kOwnKey);
    int own = lua_gettop(L);
    lua_pushlstring(L, name.data(), name.size());
    if (lua_rawget(L, own) != LUA_TNIL)
        throw std::logic_error(fmt::format("{}.{} is registered already", m_info.name, name));
    const bool writable = member->Writable();
    PushMember(L, std::move(member));
    Publish(L, m_info, own, name);
    AddDoc(L, fmt::format("{}.{}", m_info.name, name), kind, doc, m_info.name).writable = writable;
}

void ClassRegistrar::Static(std::string_view name, std::unique_ptr<Overload> overload, std::string_view doc)
{
    lua_State* L = m_L;
    StackGuard guard(L);
    PushClassField(L, m_info, &kClassTableKey);
    SetFunction(L, -1, name, std::move(overload));
    AddDoc(L, fmt::format("{}.{}", m_info.name, name), "function", doc, m_info.name);
}

void ClassRegistrar::AddStaticMember(std::string_view name, std::unique_ptr<Member> member, std::string_view doc)
{
    lua_State* L = m_L;
    StackGuard guard(L);
    PushClassField(L, m_info, &kClassTableKey);
    lua_pushlstring(L, name.data(), name.size());
    bool taken = lua_rawget(L, -2) != LUA_TNIL;
    PushClassField(L, m_info, &kStaticsKey);
    int statics = lua_gettop(L);
    lua_pushlstring(L, name.data(), name.size());
    taken = lua_rawget(L, statics) != LUA_TNIL || taken;
    if (taken)
        throw std::logic_error(fmt::format("{}.{} is registered already", m_info.name, name));
    const bool writable = member->Writable();
    lua_pushlstring(L, name.data(), name.size());
    PushMember(L, std::move(member));
    lua_rawset(L, statics);
    Doc& record = AddDoc(L, fmt::format("{}.{}", m_info.name, name), "property", doc, m_info.name);
    record.writable = writable;
    record.isStatic = true;
}

void ClassRegistrar::Constructor(std::unique_ptr<Overload> overload, std::string_view doc)
{
    lua_State* L = m_L;
    StackGuard guard(L);
    PushClassField(L, m_info, &kClassTableKey);
    lua_getmetatable(L, -1);
    int classMeta = lua_gettop(L);
    if (lua_getfield(L, classMeta, "__call") == LUA_TFUNCTION) {
        AddOverload(L, -1, std::move(overload));
    } else {
        PushFunctionBox(L, std::string(LastStep(m_info.name)), 2, std::move(overload));
        lua_setfield(L, classMeta, "__call");
    }
    AddDoc(L, m_info.name, "constructor", doc, m_info.name);
}

void ClassRegistrar::Enum(std::string_view name, std::initializer_list<EnumValue> values, std::string_view doc)
{
    lua_State* L = m_L;
    StackGuard guard(L);
    PushClassField(L, m_info, &kClassTableKey);
    SetEnum(L, -1, name, values);
    AddEnumDoc(L, m_info.name, name, values, doc);
}

void ClassRegistrar::MetaMethod(std::string_view name, std::unique_ptr<Overload> overload, std::string_view doc)
{
    if (!name.starts_with("__") || IsReservedMeta(name))
        throw std::logic_error(fmt::format("{} cannot be registered as a metamethod", name));
    lua_State* L = m_L;
    StackGuard guard(L);
    PushClassField(L, m_info, &kOwnMetaKey);
    int own = lua_gettop(L);
    lua_pushlstring(L, name.data(), name.size());
    if (lua_rawget(L, own) == LUA_TFUNCTION) {
        AddOverload(L, -1, std::move(overload));
    } else {
        PushFunctionBox(L, std::string(name), 1, std::move(overload));
        int function = lua_gettop(L);
        lua_pushlstring(L, name.data(), name.size());
        lua_pushvalue(L, function);
        lua_rawset(L, own);
        PushMetatableOf(L, m_info);
        lua_pushlstring(L, name.data(), name.size());
        lua_pushvalue(L, function);
        lua_rawset(L, -3);
        lua_pushvalue(L, function);
        HandDownMeta(L, m_info, name);
    }
    AddDoc(L, fmt::format("{}.{}", m_info.name, name), "metamethod", doc, m_info.name);
}

} // namespace interop::detail
