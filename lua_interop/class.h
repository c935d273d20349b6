// Registering host classes: one short list per class.
//
//   interop::Class<FileStorage>(lua, "LocalStorage.FileStorage", "an enciphered text file")
//       .Constructor<std::string>("LocalStorage.FileStorage(filename): the file under the persistent folder")
//       .Method("Load", &FileStorage::Load, "ok, text = storage:Load(): false and \"\" when it is missing")
//       .Property("Password", &FileStorage::GetPassword, &FileStorage::SetPassword, "storage.Password: the key text");
//
// Class<T, Bases...> exposes host objects (held by reference, or owned through std::shared_ptr);
// ValueClass<T> exposes value types, which are always copied into their userdata.
#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "lua_interop/member.h"
#include "lua_interop/namespace.h"

namespace interop {
namespace detail {

template <class T, class B>
void* UpCast(void* object)
{
    return static_cast<B*>(static_cast<T*>(object));
}

template <class T, class B>
void* DownCast(void* object)
{
    return dynamic_cast<T*>(static_cast<B*>(object));
}

template <class T, class B>
void AddBase(ClassInfo& info)
{
    static_assert(std::is_base_of_v<B, T>, "a declared base must be a base class");
    ClassInfo& base = ClassOf<B>();
    info.bases.push_back({&base, &UpCast<T, B>});
    void* (*down)(void*) = nullptr;
    if constexpr (std::is_polymorphic_v<B>)
        down = &DownCast<T, B>;
    base.derived.push_back({&info, down});
}

// The process-wide record of T, linked to its bases the first time.
template <class T, class... Bases>
ClassInfo& Linked(bool byValue)
{
    ClassInfo& info = ClassOf<T>();
    info.byValue = byValue;
    info.finalized = !(byValue && std::is_trivially_destructible_v<T>);
    if (!info.linked) {
        info.linked = true;
        if constexpr (HasLifetime<T>)
            info.token = [](void* object) -> std::weak_ptr<const void> { return Lifetime<T>::Token(*static_cast<T*>(object)); };
        (AddBase<T, Bases>(info), ...);
        RememberClass(info);
    }
    return info;
}

// The state-side work of a registration: metatable, class table, members, documentation.
class ClassRegistrar {
public:
    ClassRegistrar(State& state, ClassInfo& info, std::string_view path, std::string_view doc);

    void Method(std::string_view name, std::unique_ptr<Overload> overload, std::string_view doc);
    void Static(std::string_view name, std::unique_ptr<Overload> overload, std::string_view doc);
    void Constructor(std::unique_ptr<Overload> overload, std::string_view doc);
    void AddMember(std::string_view name, std::unique_ptr<Member> member, std::string_view kind, std::string_view doc);
    void AddStaticMember(std::string_view name, std::unique_ptr<Member> member, std::string_view doc);
    void Enum(std::string_view name, std::initializer_list<EnumValue> values, std::string_view doc);
    void MetaMethod(std::string_view name, std::unique_ptr<Overload> overload, std::string_view doc);

private:
    lua_State* m_L;
    ClassInfo& m_info;
};

template <class T, class F>
using MethodCalls = Invoker<typename Signature<F>::Result, typename WithSelf<T, typename Signature<F>::Params>::Type>;

template <class F>
using StaticCalls = Invoker<typename Signature<F>::Result, typename Signature<F>::Params>;

template <class S>
concept Setter = !std::is_convertible_v<S, std::string_view>;

} // namespace detail

template <bool kValue, class T, class... Bases>
class BasicClass {
public:
    BasicClass(State& state, std::string_view path, std::string_view doc = {})
        : m_registrar(state, detail::Linked<T, Bases...>(kValue), path, doc)
    {
    }

    // A constructor called as Class(args...): a new object owned by Lua (a copy for value classes).
    template <class... Args>
    BasicClass& Constructor(std::string_view doc = {})
    {
        if constexpr (kValue)
            return Factory([](Args... args) { return T(std::forward<Args>(args)...); }, doc);
        else
            return Factory([](Args... args) { return std::make_shared<T>(std::forward<Args>(args)...); }, doc);
    }

    // A constructor from any function; what it returns (T, std::shared_ptr<T>, T*) is what Lua gets.
    template <class F>
    BasicClass& Factory(F factory, std::string_view doc = {})
    {
        m_registrar.Constructor(detail::MakeOverload(std::move(factory)), doc);
        return *this;
    }

    // obj:Name(...): a member function, or any function taking the object first. Registering a name
    // again adds an overload.
    template <class F>
    BasicClass& Method(std::string_view name, F f, std::string_view doc = {})
    {
        if constexpr (detail::RawFunction<F>)
            m_registrar.Method(name, detail::MakeOverload(std::move(f)), doc);
        else
            m_registrar.Method(name, detail::MakeMethodOverload<T>(std::move(f)), doc);
        return *this;
    }

    // Class.Name(...).
    template <class F>
    BasicClass& Static(std::string_view name, F f, std::string_view doc = {})
    {
        m_registrar.Static(name, detail::MakeOverload(std::move(f)), doc);
        return *this;
    }

    // obj.Name from a data member (read-write unless const) or a getter (read-only).
    template <class G>
    BasicClass& Property(std::string_view name, G get, std::string_view doc = {})
    {
        if constexpr (std::is_member_object_pointer_v<G>)
            m_registrar.AddMember(name, Field(get), "property", doc);
        else
            m_registrar.AddMember(name, Accessor<detail::MethodCalls<T, G>, detail::Invoker<void, detail::TypeList<>>>(std::move(get), nullptr), "property", doc);
        return *this;
    }

    template <class G, detail::Setter S>
    BasicClass& Property(std::string_view name, G get, S set, std::string_view doc = {})
    {
        m_registrar.AddMember(name, Accessor<detail::MethodCalls<T, G>, detail::MethodCalls<T, S>>(std::move(get), std::move(set)), "property", doc);
        return *this;
    }

    // Class.Name through a getter (and setter) taking no object.
    template <class G>
    BasicClass& StaticProperty(std::string_view name, G get, std::string_view doc = {})
    {
        m_registrar.AddStaticMember(name, Accessor<detail::StaticCalls<G>, detail::Invoker<void, detail::TypeList<>>>(std::move(get), nullptr), doc);
        return *this;
    }

    template <class G, detail::Setter S>
    BasicClass& StaticProperty(std::string_view name, G get, S set, std::string_view doc = {})
    {
        m_registrar.AddStaticMember(name, Accessor<detail::StaticCalls<G>, detail::StaticCalls<S>>(std::move(get), std::move(set)), doc);
        return *this;
    }

    // Class.Name.VALUE: a table of integers.
    BasicClass& Enum(std::string_view name, std::initializer_list<EnumValue> values, std::string_view doc = {})
    {
        m_registrar.Enum(name, values, doc);
        return *this;
    }

    // obj.Name:Add(fn) / obj.Name:Remove(fn): access is a data member pointer or a function of the object
    // giving a interop::Event<...>& (or any event type with an EventTraits specialisation).
    template <class A>
    BasicClass& Event(std::string_view name, A access, std::string_view doc = {})
    {
        m_registrar.AddMember(name, std::make_unique<detail::EventMember<T, A>>(std::move(access)), "event", doc);
        return *this;
    }

    // A metamethod such as "__eq", "__add" or "__tostring"; inherited by registered derived classes.
    template <class F>
    BasicClass& MetaMethod(std::string_view name, F f, std::string_view doc = {})
    {
        m_registrar.MetaMethod(name, detail::MakeOverload(std::move(f)), doc);
        return *this;
    }

private:
    template <class M, class C>
    static std::unique_ptr<detail::Member> Field(M C::*field)
    {
        return std::make_unique<detail::FieldProperty<T, M, C>>(field);
    }

    template <class GetCalls, class SetCalls, class G, class S>
    static std::unique_ptr<detail::Member> Accessor(G get, S set)
    {
        static_assert(GetCalls::kMaxArgs <= 1, "a getter takes nothing but the object");
        return std::make_unique<detail::AccessorProperty<GetCalls, SetCalls, G, S>>(std::move(get), std::move(set));
    }

    detail::ClassRegistrar m_registrar;
};

template <class T, class... Bases>
using Class = BasicClass<false, T, Bases...>;

template <class T, class... Bases>
using ValueClass = BasicClass<true, T, Bases...>;

} // namespace interop
