// Host objects as userdata: class records, the userdata box, one userdata per live object, lifetime tokens
// and casts through the registered class chain.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "lua_interop/stack.h"

namespace interop {

// Customisation point for classes whose objects can be destroyed while Lua still holds them (see also Forget):
//   template <> struct interop::Lifetime<MyBase> { static std::weak_ptr<const void> Token(const MyBase&); };
// The token must expire when the object dies. It is looked up for the class, then its registered bases.
template <class T>
struct Lifetime {};

namespace detail {

template <class T>
concept HasLifetime = requires(const T& object) {
    { Lifetime<T>::Token(object) } -> std::convertible_to<std::weak_ptr<const void>>;
};

// What the binding layer knows of one host class. One per C++ type for the whole process; the Lua side
// (metatable, class table) lives in each state's registry under the record's address.
struct ClassInfo {
    constexpr ClassInfo(const std::type_info& cppType, void (*destroyer)(void*)) : type(&cppType), destroy(destroyer) {}

    struct Base {
        ClassInfo* info;
        void* (*up)(void*); // static_cast from this class to the base
    };
    struct Derived {
        ClassInfo* info;
        void* (*down)(void*); // dynamic_cast from this class to the derived one; null when not polymorphic
    };

    const std::type_info* type;
    void (*destroy)(void*); // runs the destructor of a copy that Lua owns; null when trivial
    std::size_t id = 0;     // from 1 once linked: the index of its metatable in each state (StateCore::metatables)
    std::string name; // the Lua name ("Engine.GameObject"); empty until registered
    bool byValue = false;
    bool finalized = true; // its userdata need __gc (all but trivially destructible value types)
    bool linked = false;
    std::vector<Base> bases;
    std::vector<Derived> derived;
    std::weak_ptr<const void> (*token)(void*) = nullptr;

    // The last dynamic type met when pushing through this class, and what it resolved to.
    const std::type_info* lastDynamic = nullptr;
    ClassInfo* lastResolved = nullptr;

    std::string DisplayName() const;
};

template <class T>
void DestroyAt(void* object)
{
    static_cast<T*>(object)->~T();
}

template <class T>
constexpr void (*DestroyerOf())(void*)
{
    if constexpr (std::is_destructible_v<T> && !std::is_trivially_destructible_v<T>)
        return &DestroyAt<T>;
    else
        return nullptr;
}

// Constant-initialised where the compiler takes typeid as a constant (gcc): reaching it then costs no guard on every
// conversion. Clang does not, and initialises it dynamically.
#if defined(__clang__)
#define INTEROP_CONSTINIT
#else
#define INTEROP_CONSTINIT constinit
#endif
template <class T>
inline INTEROP_CONSTINIT ClassInfo g_classInfo{typeid(T), DestroyerOf<T>()};
#undef INTEROP_CONSTINIT

template <class T>
ClassInfo& ClassOf()
{
    return g_classInfo<T>;
}

// Registered classes by C++ type, to find the most derived class of a polymorphic object; gives info its id.
void RememberClass(ClassInfo& info);
// The class record that the light userdata at index points to; null for any other value.
const ClassInfo* ToClass(lua_State* L, int index);

// Marks our userdata in their first bytes: no other userdata is written with these addresses (and Lua code cannot
// write userdata memory at all).
inline constexpr char kValueBoxTag = 0;
inline constexpr char kObjectBoxTag = 0;

// The head of every host-object userdata. A value box stores its value after the head (its class's destroy runs in
// __gc); an object box is an ObjectBox.
struct Box {
    const void* tag; // &kValueBoxTag or &kObjectBoxTag
    void* object;    // as a pointer to cls; null once collected
    const ClassInfo* cls;

    bool IsValue() const noexcept { return tag == &kValueBoxTag; }
};

// A host object held by reference: weak (object and lifetime token) or shared (keep holds the owner).
struct ObjectBox : Box {
    std::weak_ptr<const void> token;
    std::shared_ptr<const void> keep;
    bool tracked; // token is meaningful
};

// The box at index, or null when the value is not one of ours.
inline Box* ToBox(lua_State* L, int index) noexcept
{
    void* data = lua_touserdata(L, index);
    // A light userdata has no length; a full one shorter than a head cannot hold a tag.
    if (!data || lua_rawlen(L, index) < sizeof(Box))
        return nullptr;
    auto* box = static_cast<Box*>(data);
    return box->tag == &kObjectBoxTag || box->tag == &kValueBoxTag ? box : nullptr;
}

inline bool Expired(const Box& box) noexcept
{
    if (box.IsValue())
        return false;
    const auto& held = static_cast<const ObjectBox&>(box);
    return held.tracked && held.token.expired();
}

// The owner a box shares, if any.
const std::shared_ptr<const void>* KeptBy(const Box& box) noexcept;
bool IsA(const ClassInfo* from, const ClassInfo* to);
void* CastTo(void* object, const ClassInfo* from, const ClassInfo* to);

// The object at index as a pointer to target; throws ArgError, or the destroyed-object error.
void* CheckObjectSlow(lua_State* L, int index, const ClassInfo& target);
inline void* CheckObject(lua_State* L, int index, const ClassInfo& target)
{
    Box* box = ToBox(L, index);
    if (box && box->object && !Expired(*box)) [[likely]] {
        if (box->cls == &target)
            return box->object;
        // Most methods of a base are met on an object of a class right below it.
        for (const ClassInfo::Base& base : box->cls->bases) {
            if (base.info == &target)
                return base.up(box->object);
        }
        if (void* cast = CastTo(box->object, box->cls, &target))
            return cast;
    }
    return CheckObjectSlow(L, index, target);
}
// The same, but an object of the right class that was destroyed (or collected) gives null instead of the error.
void* CheckObjectOrGone(lua_State* L, int index, const ClassInfo& target);
int MatchObject(lua_State* L, int index, const ClassInfo& target);
// The value at index is a host object that was destroyed (or collected).
bool IsDestroyed(lua_State* L, int index) noexcept;
[[noreturn]] void ThrowNotShared(int index, const ClassInfo& target);

// __gc and __tostring of every host object's metatable (run through the guard).
int CollectBox(lua_State* L);
int DescribeBox(lua_State* L);

// The most derived registered class of a polymorphic object; adjusts object to point to it.
const ClassInfo* ResolveDynamic(ClassInfo& info, const std::type_info& dynamic, void*& object, void* complete);

// Pushes the one userdata of a live object, making it when there is none (or only a stale one). identity is the
// address of the complete object, under which an object without a lifetime token is forgotten.
void PushObject(lua_State* L, const ClassInfo& cls, void* object, const void* identity, std::shared_ptr<const void> keep);

// The address an object is known by whatever class it is pushed or forgotten as.
template <class T>
const void* IdentityOf(const T* object)
{
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<const void*>(object);
    else
        return object;
}

void ForgetIdentity(State& state, const void* identity);
// Pushes a new userdata of the class that holds no object: it reads as destroyed.
void PushDestroyedObject(lua_State* L, const ClassInfo& cls);

// A value box: Begin pushes an unfinished userdata and its class's metatable and returns the storage for the
// value; End, once the value is constructed there, gives the userdata its metatable and leaves it on top.
struct ValueSlot {
    Box* box;
    void* storage;
};
ValueSlot BeginValueBox(lua_State* L, const ClassInfo& cls, std::size_t size, std::size_t align);
void EndValueBox(lua_State* L, const ValueSlot& slot);

template <class T, class V>
void PushCopy(lua_State* L, V&& value)
{
    static_assert(std::is_constructible_v<T, V&&>, "this host class cannot be copied into Lua: push a pointer");
    ValueSlot slot = BeginValueBox(L, ClassOf<T>(), sizeof(T), alignof(T));
    ::new (slot.storage) T(std::forward<V>(value));
    EndValueBox(L, slot);
}

template <class T>
void PushPointer(lua_State* L, T* pointer, std::shared_ptr<const void> keep)
{
    using U = std::remove_cv_t<T>;
    if (!pointer) {
        lua_pushnil(L);
        return;
    }
    ClassInfo& info = ClassOf<U>();
    if constexpr (std::is_copy_constructible_v<U>) {
        if (info.byValue) {
            PushCopy<U>(L, *pointer);
            return;
        }
    }
    void* object = const_cast<U*>(pointer);
    const void* identity = IdentityOf(pointer);
    const ClassInfo* cls = &info;
    if constexpr (std::is_polymorphic_v<U>)
        cls = ResolveDynamic(info, typeid(*pointer), object, const_cast<void*>(identity));
    PushObject(L, *cls, object, identity, std::move(keep));
}

template <class T>
struct ObjectStack {
    static_assert(std::is_class_v<T>, "no Lua conversion for this type");
    static constexpr bool kIsObject = true;

    // By value: a copy in a new userdata.
    static void Push(lua_State* L, const T& value) { PushCopy<T>(L, value); }
    static void Push(lua_State* L, T&& value) { PushCopy<T>(L, std::move(value)); }
    // By reference: the object itself (a copy for value classes).
    static void PushRef(lua_State* L, T& value) { PushPointer(L, &value, {}); }
    static T& Check(lua_State* L, int index) { return *static_cast<T*>(CheckObject(L, index, ClassOf<T>())); }
    static int Match(lua_State* L, int index) { return MatchObject(L, index, ClassOf<T>()); }
};

} // namespace detail

// Stands for an object of class T that was destroyed, whose memory may be gone: a userdata that raises "attempt to
// use a destroyed <T>" when used, never nil.
template <class T>
    requires std::is_class_v<T>
void PushDestroyed(lua_State* L)
{
    detail::PushDestroyedObject(L, detail::ClassOf<std::remove_cv_t<T>>());
}

// For parameters that take a destroyed object as no object: the object at index, or null for nil, a missing argument
// and an object that was destroyed; a value of another type raises the usual argument error.
template <class T>
    requires std::is_class_v<T>
T* CheckObjectOrNull(lua_State* L, int index)
{
    if (lua_isnoneornil(L, index))
        return nullptr;
    return static_cast<T*>(detail::CheckObjectOrGone(L, index, detail::ClassOf<std::remove_cv_t<T>>()));
}

// A pointer to a host object: the object itself, nil for null.
template <class T>
    requires std::is_class_v<T>
struct Stack<T*> {
    using U = std::remove_cv_t<T>;
    static constexpr bool kNullable = true;
    static void Push(lua_State* L, T* value) { detail::PushPointer(L, value, {}); }
    static T* Check(lua_State* L, int index)
    {
        if (lua_isnoneornil(L, index))
            return nullptr;
        return &detail::ObjectStack<U>::Check(L, index);
    }
    static int Match(lua_State* L, int index)
    {
        return lua_isnoneornil(L, index) ? 1 : detail::ObjectStack<U>::Match(L, index);
    }
};

// Shared ownership: Lua keeps the object alive until its userdata is collected.
template <class T>
struct Stack<std::shared_ptr<T>> {
    using U = std::remove_cv_t<T>;
    static constexpr bool kNullable = true;
    static void Push(lua_State* L, const std::shared_ptr<T>& value)
    {
        detail::PushPointer(L, value.get(), std::shared_ptr<const void>(value));
    }
    static std::shared_ptr<T> Check(lua_State* L, int index)
    {
        if (lua_isnoneornil(L, index))
            return nullptr;
        T* object = &detail::ObjectStack<U>::Check(L, index);
        if (const std::shared_ptr<const void>* keep = detail::KeptBy(*detail::ToBox(L, index)); keep && *keep)
            return std::shared_ptr<T>(*keep, object);
        if constexpr (requires { object->weak_from_this(); }) {
            if (auto owner = object->weak_from_this().lock())
                return std::shared_ptr<T>(std::move(owner), object);
        }
        detail::ThrowNotShared(index, detail::ClassOf<U>());
    }
    static int Match(lua_State* L, int index)
    {
        return lua_isnoneornil(L, index) ? 1 : detail::ObjectStack<U>::Match(L, index);
    }
};

// For objects of classes without a Lifetime (services, settings): their owner calls Forget when it destroys one that
// Lua may hold, and from then on Lua's references to it raise "attempt to use a destroyed <class>". Any pointer to
// the object will do for a polymorphic class; otherwise the one it was pushed as. Objects Lua co-owns through a
// std::shared_ptr need none.
template <class T>
void Forget(State& state, const T* object)
{
    detail::ForgetIdentity(state, detail::IdentityOf(object));
}

template <class T, class D>
struct Stack<std::unique_ptr<T, D>> {
    static void Push(lua_State* L, std::unique_ptr<T, D>&& value)
    {
        Stack<std::shared_ptr<T>>::Push(L, std::shared_ptr<T>(std::move(value)));
    }
};

} // namespace interop
