// Properties and events of host classes: what obj.Name reads and writes.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "lua_interop/event.h"
#include "lua_interop/invoke.h"

namespace interop::detail {

class Member {
public:
    enum class Kind { PROPERTY, EVENT };

    Member(Kind kind, bool writable) : m_kind(kind), m_writable(writable) {}
    virtual ~Member() = default;

    // self is the index of the object, 0 for a static member.
    virtual int Get(lua_State* L, int self) = 0;
    virtual void Set(lua_State* L, int self, int value) = 0;

    Kind MemberKind() const noexcept { return m_kind; }
    bool Writable() const noexcept { return m_writable; }

private:
    Kind m_kind;
    bool m_writable;
};

inline constexpr char kMemberTag = 0;

struct MemberBox {
    const void* tag; // &kMemberTag: lookup tables are checked before use
    std::unique_ptr<Member> member;
};

// Pushes a userdata owning the member; lookup tables hold members this way beside methods (functions).
void PushMember(lua_State* L, std::unique_ptr<Member> member);

// The member held by the userdata at index (a value of a lookup table); null for any other value.
inline Member* ToMember(lua_State* L, int index)
{
    void* data = lua_touserdata(L, index);
    if (!data || lua_rawlen(L, index) != sizeof(MemberBox))
        return nullptr;
    auto* box = static_cast<MemberBox*>(data);
    return box->tag == &kMemberTag ? box->member.get() : nullptr;
}

// A data member of the registered class T (or of a base); read-write unless the member is const.
template <class T, class M, class C>
class FieldProperty final : public Member {
public:
    explicit FieldProperty(M C::*field) : Member(Kind::PROPERTY, !std::is_const_v<M>), m_field(field) {}

    int Get(lua_State* L, int self) override
    {
        PushArg(L, ObjectStack<T>::Check(L, self).*m_field);
        return 1;
    }
    void Set(lua_State* L, int self, int value) override
    {
        if constexpr (!std::is_const_v<M>) {
            T& object = ObjectStack<T>::Check(L, self);
            object.*m_field = Stack<Bare<M>>::Check(L, value);
        }
    }

private:
    M C::*m_field;
};

// A getter and optionally a setter: instance ones take the object first, static ones do not.
template <class GetCalls, class SetCalls, class G, class S>
class AccessorProperty final : public Member {
public:
    AccessorProperty(G get, S set) : Member(Kind::PROPERTY, !std::is_null_pointer_v<S>), m_get(std::move(get)), m_set(std::move(set)) {}

    int Get(lua_State* L, int self) override
    {
        if constexpr (GetCalls::kCount == 0)
            return GetCalls::CallAt(L, m_get, {});
        else
            return GetCalls::CallAt(L, m_get, {self});
    }
    void Set(lua_State* L, int self, int value) override
    {
        if constexpr (!std::is_null_pointer_v<S>) {
            if constexpr (SetCalls::kCount == 1)
                SetCalls::CallAt(L, m_set, {value});
            else
                SetCalls::CallAt(L, m_set, {self, value});
        }
    }

private:
    G m_get;
    S m_set;
};

class EventMemberBase : public Member {
public:
    EventMemberBase() : Member(Kind::EVENT, false) {}
    virtual void Add(lua_State* L, int owner, Function function) = 0;
    virtual bool Remove(lua_State* L, int owner, const Function& function) = 0;

    // obj.Name: a proxy whose Add and Remove reach the event of that object.
    int Get(lua_State* L, int self) override;
    void Set(lua_State*, int, int) override {}
};

// An event of the registered class T, reached through a data member pointer or a function of the object.
template <class T, class A>
class EventMember final : public EventMemberBase {
public:
    explicit EventMember(A access) : m_access(std::move(access)) {}

    void Add(lua_State* L, int owner, Function function) override
    {
        auto& event = EventOf(L, owner);
        EventTraits<Bare<decltype(event)>>::Add(event, std::move(function));
    }
    bool Remove(lua_State* L, int owner, const Function& function) override
    {
        auto& event = EventOf(L, owner);
        return EventTraits<Bare<decltype(event)>>::Remove(event, function);
    }

private:
    auto& EventOf(lua_State* L, int owner)
    {
        T& object = ObjectStack<T>::Check(L, owner);
        if constexpr (std::is_member_object_pointer_v<A>)
            return object.*m_access;
        else
            return std::invoke(m_access, object);
    }

    A m_access;
};

} // namespace interop::detail
