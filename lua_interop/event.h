// Host events that Lua subscribes to with obj.Name:Add(fn) and obj.Name:Remove(fn).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "lua_interop/invoke.h"

namespace interop {

// A list of handlers called in the order they were added. A handler removed while the event runs is not
// called afterwards; one added while it runs is called from the next Invoke on. An exception thrown by a
// handler leaves Invoke and skips the handlers after it.
template <class... A>
class Event {
public:
    using Handler = std::function<void(A...)>;
    using Id = std::size_t;

    Id Add(Handler handler) { return Insert(std::move(handler), {}); }
    // A Lua function, removed again by Remove(function).
    void Add(Function function)
    {
        Function source = function;
        Insert(detail::LuaCallback<void, A...>{std::move(function)}, std::move(source));
    }

    bool Remove(Id id)
    {
        return Drop([id](const Slot& slot) { return slot.id == id; });
    }
    // Removes the last subscription of that Lua function.
    bool Remove(const Function& function)
    {
        return Drop([&function](const Slot& slot) { return slot.source && slot.source == function; });
    }

    void Clear()
    {
        for (Slot& slot : m_slots)
            slot.handler.reset();
        Compact();
    }

    std::size_t Count() const
    {
        std::size_t count = 0;
        for (const Slot& slot : m_slots)
            count += slot.handler ? 1 : 0;
        return count;
    }

    void Invoke(A... args)
    {
        struct Depth {
            Event& event;
            explicit Depth(Event& e) : event(e) { ++event.m_depth; }
            ~Depth()
            {
                if (--event.m_depth == 0)
                    event.Compact();
            }
        } depth(*this);
        for (std::size_t i = 0, count = m_slots.size(); i < count; ++i) {
            if (std::shared_ptr<const Handler> handler = m_slots[i].handler)
                (*handler)(args...);
        }
    }

private:
    struct Slot {
        Id id;
        Function source;
        std::shared_ptr<const Handler> handler; // null once removed
    };

    Id Insert(Handler handler, Function source)
    {
        Id id = m_nextId++;
        m_slots.push_back(Slot{id, std::move(source), std::make_shared<const Handler>(std::move(handler))});
        return id;
    }

    template <class Predicate>
    bool Drop(Predicate matches)
    {
        for (std::size_t i = m_slots.size(); i-- > 0;) {
            if (m_slots[i].handler && matches(m_slots[i])) {
                m_slots[i].handler.reset();
                Compact();
                return true;
            }
        }
        return false;
    }

    void Compact()
    {
        if (m_depth > 0)
            return;
        std::erase_if(m_slots, [](const Slot& slot) { return !slot.handler; });
    }

    std::vector<Slot> m_slots;
    Id m_nextId = 1;
    int m_depth = 0;
};

// Adapter for a host event type of another kind: specialise with
//   static void Add(E&, Function); static bool Remove(E&, const Function&);
template <class E>
struct EventTraits;

template <class... A>
struct EventTraits<Event<A...>> {
    static void Add(Event<A...>& event, Function function) { event.Add(std::move(function)); }
    static bool Remove(Event<A...>& event, const Function& function) { return event.Remove(function); }
};

} // namespace interop
