// Calling host functions from Lua: the function userdata, its dispatch and the choice between overloads.
#include "lua_interop/invoke.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "lua_interop/guard.h"
#include "lua_interop/seal.h"

namespace interop::detail {
namespace {

const char kFunctionBoxTag = 0;

// A finalizer later in the same cycle may still call the closure (Lua finalizes newer objects first): the
// box stays valid but empty, and a call finds no overload.
int CollectFunctionBox(lua_State* L)
{
    if (!CalledByCollector(L))
        return 0;
    auto* box = static_cast<FunctionBox*>(lua_touserdata(L, 1));
    box->direct = nullptr;
    box->directOverload = nullptr;
    std::vector<std::unique_ptr<Overload>>().swap(box->overloads);
    std::string().swap(box->name);
    return 0;
}

// The function box at index, or null for any other value.
FunctionBox* ToFunctionBox(lua_State* L, int index)
{
    void* data = lua_touserdata(L, index);
    // A light userdata has no length; any other full userdata of this size is not written with the tag.
    if (!data || lua_rawlen(L, index) != sizeof(FunctionBox))
        return nullptr;
    auto* box = static_cast<FunctionBox*>(data);
    return box->tag == &kFunctionBoxTag ? box : nullptr;
}

} // namespace

int CallFunctionBox(lua_State* L)
{
    FunctionBox* box = ToFunctionBox(L, lua_upvalueindex(1));
    if (!box) [[unlikely]]
        throw std::runtime_error("attempt to call a host function whose upvalue was replaced");
    if (box->direct)
        return box->direct(*box->directOverload, L, 1);
    return box->Invoke(L);
}

namespace {

void PushFunctionBoxMetatable(lua_State* L)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kFunctionBoxTag) == LUA_TTABLE)
        return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, Guarded<CollectFunctionBox>);
    lua_setfield(L, -2, "__gc");
    lua_pushliteral(L, "host function");
    lua_setfield(L, -2, "__name");
    SealMetatable(L, -1, "host function");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kFunctionBoxTag);
}

std::string ArgumentTypes(lua_State* L, int base)
{
    std::string types;
    for (int i = base, top = lua_gettop(L); i <= top; ++i) {
        if (!types.empty())
            types += ", ";
        types += TypeName(L, i);
    }
    return types;
}

} // namespace

FunctionBox::FunctionBox(std::string boxName, int firstArg, std::unique_ptr<Overload> overload)
    : tag(&kFunctionBoxTag), name(std::move(boxName)), base(firstArg), equality(name == "__eq")
{
    Add(std::move(overload));
}

void FunctionBox::Add(std::unique_ptr<Overload> overload)
{
    overloads.push_back(std::move(overload));
    if (overloads.size() > 1)
        overloads.front()->LeaveDirect();
    bool single = overloads.size() == 1 && base == 1 && !equality;
    direct = single ? overloads.front()->CallerOf() : nullptr;
    directOverload = single ? overloads.front().get() : nullptr;
}

int FunctionBox::Invoke(lua_State* L)
{
    if (overloads.empty()) [[unlikely]]
        throw std::runtime_error("attempt to call a host function that was collected");
    Overload* chosen = overloads.front().get();
    if (overloads.size() > 1 || equality) {
        // By argument count first (exactly, then allowing left-out trailing nils), then by the Lua types.
        int nargs = std::max(0, lua_gettop(L) - base + 1);
        int best = -1;
        chosen = nullptr;
        for (bool exact : {true, false}) {
            for (const std::unique_ptr<Overload>& overload : overloads) {
                bool counts = exact ? overload->MaxArgs() == nargs
                                    : overload->MinArgs() <= nargs && nargs <= overload->MaxArgs();
                if (!counts)
                    continue;
                if (int score = overload->Score(L, base, nargs); score > best) {
                    best = score;
                    chosen = overload.get();
                }
            }
            if (chosen)
                break;
        }
        if (!chosen && !equality)
            throw std::runtime_error(fmt::format("no overload of '{}' takes ({})", name, ArgumentTypes(L, base)));
    }
    if (equality && (!chosen || IsDestroyed(L, 1) || IsDestroyed(L, 2))) {
        lua_pushboolean(L, 0);
        return 1;
    }
    try {
        return chosen->Call(L, base);
    } catch (const ArgError& e) {
        if (base == 1)
            throw;
        // Number the arguments as the caller wrote them, without the class table.
        throw ArgError(e.Index() - (base - 1), e.what());
    }
}

void PushFunctionBox(lua_State* L, std::string name, int base, std::unique_ptr<Overload> overload)
{
    PushFunctionBoxMetatable(L);
    auto* box = ::new (lua_newuserdatauv(L, sizeof(FunctionBox), 0)) FunctionBox(std::move(name), base, std::move(overload));
    lua_rotate(L, -2, 1);
    lua_setmetatable(L, -2);
    lua_CFunction direct = box->direct ? box->overloads.front()->DirectFunction() : nullptr;
    lua_pushcclosure(L, direct ? direct : Guarded<CallFunctionBox>, 1);
}

void AddOverload(lua_State* L, int index, std::unique_ptr<Overload> overload)
{
    // Any closure over a function box: the boxed one or a stateless callable's own.
    FunctionBox* box = nullptr;
    if (lua_iscfunction(L, index) && lua_getupvalue(L, index, 1)) {
        box = ToFunctionBox(L, -1);
        lua_pop(L, 1);
    }
    if (!box)
        throw std::logic_error("overloads can be added only to a host function");
    box->Add(std::move(overload));
}

} // namespace interop::detail
