// Properties and events of host classes: the member userdata and the event proxy.
#include "lua_interop/member.h"

#include "lua_interop/guard.h"
#include "lua_interop/seal.h"

namespace interop::detail {
namespace {

// Turns member objects into Lua userdata and hands out a proxy when an event is read from an
// object. The proxy carries a pointer to the event member and keeps the object as its user value;
// Add and Remove unpack both and forward the handler to the member's virtual methods. Both
// metatables are built on first use and kept in the registry under the address of a tag.
const char kProxyTag = 0;

struct Proxy {
    EventMemberBase* member; // lives in its class's lookup table, as long as the state
};

// The box was built by placement new in Lua's memory, so only its destructor runs here; that
// deletes the member, and Lua frees the block.
int CollectMember(lua_State* L)
{
    if (CalledByCollector(L))
        static_cast<MemberBox*>(lua_touserdata(L, 1))->~MemberBox();
    return 0;
}

// The proxy at index 1 with its object pushed; throws unless it is a proxy.
EventMemberBase& OpenProxy(lua_State* L)
{
    bool ours = false;
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
        lua_rawgetp(L, LUA_REGISTRYINDEX, &kProxyTag);
        ours = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
    }
    if (!ours)
        ThrowTypeError(L, 1, "event");
    lua_getiuservalue(L, 1, 1);
    return *static_cast<Proxy*>(lua_touserdata(L, 1))->member;
}

Function HandlerAt(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TFUNCTION)
        ThrowTypeError(L, index, "function");
    return Stack<Function>::Check(L, index);
}

int ProxyAdd(lua_State* L)
{
    // Fixes the stack at two values, so the object OpenProxy pushes lands at index 3, the owner
    // passed on below. A missing handler becomes nil and is refused by HandlerAt.
    lua_settop(L, 2);
    EventMemberBase& member = OpenProxy(L);
    member.Add(L, 3, HandlerAt(L, 2));
    return 0;
}

int ProxyRemove(lua_State* L)
{
    lua_settop(L, 2);
    EventMemberBase& member = OpenProxy(L);
    lua_pushboolean(L, member.Remove(L, 3, HandlerAt(L, 2)));
    return 1;
}

void PushProxyMetatable(lua_State* L)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kProxyTag) == LUA_TTABLE)
        return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 2);
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, Guarded<ProxyAdd>);
    lua_setfield(L, -2, "Add");
    lua_pushcfunction(L, Guarded<ProxyRemove>);
    lua_setfield(L, -2, "Remove");
    lua_setfield(L, -2, "__index");
    lua_pushliteral(L, "event");
    lua_setfield(L, -2, "__name");
    SealMetatable(L, -1, "event");
    // lua_rawsetp pops what it stores, so a copy goes in and the original stays for the caller.
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kProxyTag);
}

} // namespace

void PushMember(lua_State* L, std::unique_ptr<Member> member)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kMemberTag) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, Guarded<CollectMember>);
        lua_setfield(L, -2, "__gc");
        SealMetatable(L, -1, "member");
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kMemberTag);
    }
    ::new (lua_newuserdatauv(L, sizeof(MemberBox), 0)) MemberBox{&kMemberTag, std::move(member)};
    lua_rotate(L, -2, 1);
    lua_setmetatable(L, -2);
}


int EventMemberBase::Get(lua_State* L, int self)
{
    PushProxyMetatable(L);
    ::new (lua_newuserdatauv(L, sizeof(Proxy), 1)) Proxy{this};
    // self must be an absolute index: two values were pushed since entry, so a negative one would
    // name another slot.
    lua_pushvalue(L, self);
    lua_setiuservalue(L, -2, 1);
    lua_rotate(L, -2, 1);
    lua_setmetatable(L, -2);
    return 1;
}

} // namespace interop::detail
