// Host objects as userdata: boxes, identity, lifetime tokens and casts.
#include "lua_interop/object.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "lua_interop/seal.h"
#include "lua_interop/state.h"
#include "lua_interop/state_core.h"

namespace interop::detail {
namespace {

// Carries host objects into Lua as userdata and checks them on the way back. A push settles on a
// registered class, then reuses the userdata cached under the object's address or builds a new
// one; value copies skip the cache. A read finds the box, tests that its object is still alive and
// walks the base classes to the wanted type. Class records are shared by the process, while
// metatables, the object cache and the tokens of untracked objects belong to one state. A class
// needs its metatable in that state before its objects can be pushed.
std::unordered_map<std::type_index, ClassInfo*>& Classes()
{
    static std::unordered_map<std::type_index, ClassInfo*> classes;
    return classes;
}

// The same records by address, to tell a record from any other pointer Lua code may hand over.
std::unordered_set<const ClassInfo*>& Records()
{
    static std::unordered_set<const ClassInfo*> records;
    return records;
}

// Depth first: the class's own token function wins, then the bases in order, each given the
// pointer already cast to it. True means that a token function was found, even if the token it
// gave is empty or expired.
bool TokenOf(const ClassInfo* cls, void* object, std::weak_ptr<const void>& token)
{
    if (cls->token) {
        token = cls->token(object);
        return true;
    }
    for (const ClassInfo::Base& base : cls->bases) {
        if (TokenOf(base.info, base.up(object), token))
            return true;
    }
    return false;
}

// The deepest registered class below info that the object is.
const ClassInfo* Descend(const ClassInfo& info, void*& object)
{
    // The first derived class whose cast succeeds is taken, and object moves along with each step,
    // so pointer and returned class stay matched.
    for (const ClassInfo::Derived& derived : info.derived) {
        if (!derived.down)
            continue;
        if (void* cast = derived.down(object)) {
            object = cast;
            return Descend(*derived.info, object);
        }
    }
    return &info;
}

// Leaves the metatable on top of the stack, or throws with nothing pushed.
void PushMetatable(lua_State* L, const ClassInfo& cls)
{
    const std::vector<int>& metatables = CoreOf(L)->metatables;
    if (cls.id >= metatables.size() || metatables[cls.id] == LUA_NOREF)
        throw std::logic_error(fmt::format("{} is not registered with Lua", cls.DisplayName()));
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatables[cls.id]);
}

} // namespace

std::string ClassInfo::DisplayName() const
{
    if (!name.empty())
        return name;
    int status = 0;
    // The demangled name is malloc'ed, hence the free; on failure it is null, which free accepts,
    // and the raw type name is used.
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string result = status == 0 ? demangled : type->name();
    std::free(demangled);
    return result;
}

// The id is the record count after insertion, so the first class gets 1 and the third gets 3.
void RememberClass(ClassInfo& info)
{
    Classes()[std::type_index(*info.type)] = &info;
    Records().insert(&info);
    info.id = Records().size();
}

const ClassInfo* ToClass(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TLIGHTUSERDATA)
        return nullptr;
    auto* info = static_cast<const ClassInfo*>(lua_touserdata(L, index));
    // The pointer is only looked up by address, never read, so an arbitrary light userdata does no
    // harm here.
    return Records().contains(info) ? info : nullptr;
}

// Null for a value box; for an object box the pointer returned may still lead to an empty owner,
// so callers test both.
const std::shared_ptr<const void>* KeptBy(const Box& box) noexcept
{
    return box.IsValue() ? nullptr : &static_cast<const ObjectBox&>(box).keep;
}

bool IsA(const ClassInfo* from, const ClassInfo* to)
{
    if (from == to)
        return true;
    for (const ClassInfo::Base& base : from->bases) {
        if (IsA(base.info, to))
            return true;
    }
    return false;
}

// Each step up may shift the address, so the cast follows the path through the bases, the first
// that reaches the target winning. Null means no path.
void* CastTo(void* object, const ClassInfo* from, const ClassInfo* to)
{
    if (from == to)
        return object;
    for (const ClassInfo::Base& base : from->bases) {
        if (void* cast = CastTo(base.up(object), base.info, to))
            return cast;
    }
    return nullptr;
}

void* CheckObjectSlow(lua_State* L, int index, const ClassInfo& target)
{
    Box* box = ToBox(L, index);
    if (!box)
        ThrowTypeError(L, index, target.DisplayName());
    // Liveness comes before any cast, because casting upwards may need to read the object.
    if (!box->object || Expired(*box))
        throw std::runtime_error(fmt::format("attempt to use a destroyed {}", box->cls->DisplayName()));
    if (box->cls == &target)
        return box->object;
    if (void* cast = CastTo(box->object, box->cls, &target))
        return cast;
    ThrowTypeError(L, index, target.DisplayName());
}

void* CheckObjectOrGone(lua_State* L, int index, const ClassInfo& target)
{
    const Box* box = ToBox(L, index);
    if (box && (!box->object || Expired(*box))) {
        // Only class records are compared for a dead object; its pointer is not touched.
        if (!IsA(box->cls, &target))
            ThrowTypeError(L, index, target.DisplayName());
        return nullptr;
    }
    return CheckObject(L, index, target);
}

// Rates by class alone: a destroyed object still matches, and it is the later check that reports
// it.
int MatchObject(lua_State* L, int index, const ClassInfo& target)
{
    const Box* box = ToBox(L, index);
    if (!box)
        return 0;
    if (box->cls == &target)
        return 2;
    return IsA(box->cls, &target) ? 1 : 0;
}

bool IsDestroyed(lua_State* L, int index) noexcept
{
    const Box* box = ToBox(L, index);
    return box && (!box->object || Expired(*box));
}

int CollectBox(lua_State* L)
{
    Box* box = ToBox(L, 1);
    if (!box || !CalledByCollector(L))
        return 0;
    // Cleared before any destructor runs, so code that meets this userdata meanwhile sees it as
    // collected and a second run finds nothing to destroy.
    void* object = std::exchange(box->object, nullptr);
    if (box->IsValue()) {
        if (object && box->cls->destroy)
            box->cls->destroy(object);
        return 0;
    }
    auto& held = static_cast<ObjectBox&>(*box);
    held.token.reset();
    // The owner goes last and outside the box: its destructor may run code that meets this userdata again.
    std::shared_ptr<const void> keep = std::move(held.keep);
    return 0;
}

int DescribeBox(lua_State* L)
{
    const Box* box = ToBox(L, 1);
    if (!box)
        return 0;
    lua_pushfstring(L, "%s: %p", box->cls->name.c_str(), box->object);
    return 1;
}

// The map holds the only strong reference to the token, so erasing it expires every box of this
// object in this state at once.
void ForgetIdentity(State& state, const void* identity)
{
    CoreOf(state.L())->untracked.erase(identity);
}

void ThrowNotShared(int index, const ClassInfo& target)
{
    throw ArgError(index, fmt::format("{} is not owned through a shared pointer", target.DisplayName()));
}

const ClassInfo* ResolveDynamic(ClassInfo& info, const std::type_info& dynamic, void*& object, void* complete)
{
    if (dynamic == *info.type)
        return &info;
    // A failed lookup is remembered too, as null, so repeated pushes of an unregistered type go
    // straight to the descent below.
    if (!info.lastDynamic || *info.lastDynamic != dynamic) {
        auto found = Classes().find(std::type_index(dynamic));
        info.lastDynamic = &dynamic;
        info.lastResolved = found != Classes().end() && IsA(found->second, &info) ? found->second : nullptr;
    }
    if (info.lastResolved) {
        // The dynamic type is that of the complete object, so the complete address is already a
        // pointer to it.
        object = complete;
        return info.lastResolved;
    }
    return Descend(info, object);
}

void PushObject(lua_State* L, const ClassInfo& cls, void* object, const void* identity, std::shared_ptr<const void> keep)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, CoreOf(L)->objectCacheRef);
    if (lua_rawgetp(L, -1, object) == LUA_TUSERDATA) {
        auto* box = static_cast<ObjectBox*>(lua_touserdata(L, -1));
        // An address alone does not prove identity: a first member can share it with its owner,
        // and a new object can take over the memory of a dead one. Either case gets a new
        // userdata, which replaces the cache entry.
        if (box->cls == &cls && box->object == object && !Expired(*box)) {
            // A userdata first pushed by plain pointer becomes an owner once the object arrives
            // with a shared one.
            if (keep && !box->keep)
                box->keep = std::move(keep);
            lua_remove(L, -2);
            return;
        }
    }
    lua_pop(L, 1);

    std::weak_ptr<const void> token;
    bool tracked = TokenOf(&cls, object, token);
    if (!tracked && !keep) {
        // Keyed by the complete object, so boxes made through different base pointers share one
        // token and expire together.
        std::shared_ptr<const void>& live = CoreOf(L)->untracked[identity];
        if (!live)
            live = std::make_shared<char>(0);
        token = live;
        tracked = true;
    }
    ::new (lua_newuserdatauv(L, sizeof(ObjectBox), 0)) ObjectBox{{&kObjectBoxTag, object, &cls}, std::move(token), std::move(keep), tracked};
    PushMetatable(L, cls);
    lua_setmetatable(L, -2);
    // The store pops its value, so a copy goes into the cache and the original stays as the
    // result.
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, object);
    lua_remove(L, -2);
}

void PushDestroyedObject(lua_State* L, const ClassInfo& cls)
{
    ::new (lua_newuserdatauv(L, sizeof(ObjectBox), 0)) ObjectBox{{&kObjectBoxTag, nullptr, &cls}, {}, {}, false};
    PushMetatable(L, cls);
    lua_setmetatable(L, -2);
}

ValueSlot BeginValueBox(lua_State* L, const ClassInfo& cls, std::size_t size, std::size_t align)
{
    // Lua aligns userdata memory at least as a Box; only a stricter value needs padding.
    std::size_t pad = align > alignof(Box) ? align - 1 : 0;
    void* data = lua_newuserdatauv(L, sizeof(Box) + pad + size, 0);
    // Rounds up to the next multiple of align: address 1000 with align 16 gives 1015 / 16 * 16 =
    // 1008, and the 8 bytes skipped fit in the 15 of padding.
    auto address = reinterpret_cast<std::uintptr_t>(static_cast<Box*>(data) + 1);
    void* storage = reinterpret_cast<void*>((address + align - 1) / align * align);
    // The value is not there yet: until EndValueBox the box reads as collected.
    Box* box = ::new (data) Box{&kValueBoxTag, nullptr, &cls};
    // Left beside the userdata, not attached: if the value's constructor throws, no finalizer will
    // run on unbuilt storage.
    PushMetatable(L, cls);
    return {box, storage};
}

void EndValueBox(lua_State* L, const ValueSlot& slot)
{
    slot.box->object = slot.storage;
    lua_setmetatable(L, -2);
}

} // namespace interop::detail
