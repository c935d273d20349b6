// A main-thread list of callbacks with removal tokens; each callback runs guarded, so one failure stops no other.
#pragma once

#include "engine/log.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Unique across every list of the process, so a token can never remove someone else's callback. 0 is "none".
using CallbackToken = std::uint64_t;

CallbackToken NextCallbackToken();

template <typename... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    // An empty callback is not added and yields token 0.
    CallbackToken Add(Callback callback)
    {
        if (!callback)
            return 0;
        auto entry = std::make_shared<Entry>();
        entry->token = NextCallbackToken();
        entry->callback = std::move(callback);
        m_entries.push_back(entry);
        return entry->token;
    }

    // True when the token named a callback of this list. A callback removed while the list runs is not called later
    // in that run.
    bool Remove(CallbackToken token)
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i]->token != token || m_entries[i]->removed)
                continue;
            Retire(i);
            return true;
        }
        return false;
    }

    void Clear()
    {
        for (std::size_t i = m_entries.size(); i-- > 0;)
            Retire(i);
    }

    // Runs the callbacks present when the run starts, in the order they were added. A callback added during the run
    // waits for the next one. An exception from a callback is logged at exception level and the run goes on.
    void Invoke(Args... args)
    {
        ++m_depth;
        const std::size_t count = m_entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            std::shared_ptr<Entry> entry = m_entries[i];
            if (!entry->removed)
                Guarded([&] { entry->callback(args...); });
        }
        if (--m_depth == 0 && m_hasRetired) {
            std::erase_if(m_entries, [](const std::shared_ptr<Entry>& e) { return e->removed; });
            m_hasRetired = false;
        }
    }

    // A one-shot raise: the list is emptied first, then the callbacks it held run as Invoke runs them. So each runs
    // at most once, even when a callback raises the same list again, and one added during the run waits for the
    // next raise instead of being lost.
    void InvokeAndClear(Args... args)
    {
        Event taken;
        for (const auto& entry : m_entries) {
            if (!entry->removed)
                taken.m_entries.push_back(std::make_shared<Entry>(*entry));
        }
        Clear();
        taken.Invoke(args...);
    }

    std::size_t Count() const
    {
        std::size_t live = 0;
        for (const auto& entry : m_entries)
            live += entry->removed ? 0 : 1;
        return live;
    }

    bool IsEmpty() const { return Count() == 0; }

private:
    struct Entry {
        CallbackToken token = 0;
        Callback callback;
        bool removed = false;
    };

    void Retire(std::size_t index)
    {
        if (m_depth > 0) {
            // Entries stay in place while a run walks them by index.
            m_entries[index]->removed = true;
            m_hasRetired = true;
        } else {
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }

    std::vector<std::shared_ptr<Entry>> m_entries;
    int m_depth = 0;
    bool m_hasRetired = false;
};

} // namespace engine
