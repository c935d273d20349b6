// Any engine::Event as a Lua event: obj.Name:Add(fn) and obj.Name:Remove(fn). Include in every glue file that
// registers an engine event with .Event(name, &T::event).
#pragma once

#include "lua_interop/interop.h"

#include "engine/event.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Corvane::EngineEventLua {

// One Lua function added to an engine event. Only the event's callback owns it, so it ends with its event (or its
// removal) and nothing here keeps the function alive beyond that.
struct Subscription {
    interop::Function function;
    engine::CallbackToken token = 0;
};

// What Remove(fn) needs and engine::Event cannot tell: which tokens a function got, per event address. Entries are
// weak, so an event that is gone leaves only expired entries, dropped when next seen. Main thread only, as the events.
class Subscriptions {
public:
    static Subscriptions& Instance()
    {
        static Subscriptions instance;
        return instance;
    }

    void Remember(const void* event, const std::shared_ptr<Subscription>& subscription)
    {
        m_byEvent[event].push_back(subscription);
        if (m_byEvent.size() >= m_sweepAt)
            Sweep();
    }

    // Tries the function's subscriptions on the event from the newest on with remove(token) until one succeeds. A
    // token the event no longer knows (cleared by the host, or removed while it runs) is dropped on the way.
    template <class RemoveToken>
    bool RemoveNewest(const void* event, const interop::Function& function, RemoveToken&& remove)
    {
        auto found = m_byEvent.find(event);
        if (found == m_byEvent.end())
            return false;
        std::vector<std::weak_ptr<Subscription>>& list = found->second;
        bool removed = false;
        for (std::size_t i = list.size(); i-- > 0 && !removed;) {
            std::shared_ptr<Subscription> subscription = list[i].lock();
            if (subscription && !(subscription->function == function))
                continue;
            removed = subscription && remove(subscription->token);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (list.empty())
            m_byEvent.erase(found);
        return removed;
    }

private:
    static constexpr std::size_t kMinimumSweep = 64;

    // Forgets events whose subscriptions have all ended; the next sweep waits until the map has doubled.
    void Sweep()
    {
        for (auto entry = m_byEvent.begin(); entry != m_byEvent.end();) {
            std::erase_if(entry->second, [](const std::weak_ptr<Subscription>& s) { return s.expired(); });
            entry = entry->second.empty() ? m_byEvent.erase(entry) : std::next(entry);
        }
        m_sweepAt = std::max(kMinimumSweep, m_byEvent.size() * 2);
    }

    std::unordered_map<const void*, std::vector<std::weak_ptr<Subscription>>> m_byEvent;
    std::size_t m_sweepAt = kMinimumSweep;
};

// An argument as it goes to the Lua handler: an object owned through std::shared_ptr goes co-owned, so a handler
// that keeps it never holds a dangling object (nil if it is no longer owned); anything else as the binding layer pushes it.
template <class T>
decltype(auto) ForLua(T& value)
{
    if constexpr (requires { value.weak_from_this(); })
        return value.weak_from_this().lock();
    else if constexpr (std::is_pointer_v<T> && requires { value->weak_from_this(); })
        return value ? value->weak_from_this().lock() : nullptr;
    else
        return (value);
}

} // namespace Corvane::EngineEventLua

template <class... Args>
struct interop::EventTraits<engine::Event<Args...>> {
    static void Add(engine::Event<Args...>& event, interop::Function function)
    {
        auto subscription = std::make_shared<Corvane::EngineEventLua::Subscription>();
        subscription->function = std::move(function);
        // A Lua error is the event's to log: it goes on with the next callback. A closed state has nothing to run.
        subscription->token = event.Add([subscription](Args... args) {
            if (subscription->function.IsAlive())
                subscription->function.Call(Corvane::EngineEventLua::ForLua(args)...);
        });
        Corvane::EngineEventLua::Subscriptions::Instance().Remember(&event, subscription);
    }

    // Removes the last subscription of that function.
    static bool Remove(engine::Event<Args...>& event, const interop::Function& function)
    {
        return Corvane::EngineEventLua::Subscriptions::Instance().RemoveNewest(
            &event, function, [&event](engine::CallbackToken token) { return event.Remove(token); });
    }
};
