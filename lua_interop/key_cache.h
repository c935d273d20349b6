// Lua strings for the keys and path steps the host names, found again by the address and length of its text.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "lua_interop/fwd.h"

namespace interop::detail {

// The steps of a dotted path in order; a trailing dot adds no step, an empty path has none.
class PathSteps {
public:
    explicit PathSteps(std::string_view path) : m_rest(path), m_more(!path.empty()) {}

    bool Next(std::string_view& step)
    {
        if (!m_more)
            return false;
        std::size_t dot = m_rest.find('.');
        step = m_rest.substr(0, dot);
        m_more = dot != std::string_view::npos && dot + 1 < m_rest.size();
        m_rest = m_more ? m_rest.substr(dot + 1) : std::string_view();
        return true;
    }

private:
    std::string_view m_rest;
    bool m_more;
};

class KeyCache {
public:
    // A path of more steps is read the slow way, each step made into a Lua string again.
    static constexpr std::size_t kMaxSteps = 8;

    // Takes the registry slots the cached strings live in. Made while the registry is young, they are small dense
    // integers that Lua keeps in the registry's array part, the cheapest to read.
    void Reserve(lua_State* L);

    // The registry references of the Lua strings for text: its dot-separated steps when split, else text as one
    // key. Empty (a null data()) for a path of more than kMaxSteps steps. A text seen again at the same address is
    // found without touching Lua; one that changed there is made anew.
    std::span<const int> Find(lua_State* L, std::string_view text, bool split)
    {
        Entry& entry = m_entries[Slot(text.data(), text.size(), split)];
        if (entry.data == text.data() && entry.text.size() == text.size() && entry.split == split && Same(entry.text, text)) [[likely]]
            return {entry.refs, entry.count};
        return Fill(L, entry, text, split);
    }

private:
    static constexpr std::size_t kSlots = 64;

    struct Entry {
        const char* data = nullptr;
        std::string text;
        bool split = false;
        const int* refs = nullptr; // kMaxSteps reserved registry slots
        std::size_t count = 0;
    };

    // Keys and paths are short: a plain loop beats a call to memcmp.
    static bool Same(const std::string& kept, std::string_view text)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (kept[i] != text[i])
                return false;
        }
        return true;
    }

    static std::size_t Slot(const char* data, std::size_t size, bool split)
    {
        auto hash = reinterpret_cast<std::size_t>(data) ^ (size << 1) ^ static_cast<std::size_t>(split);
        hash ^= hash >> 6;
        return hash % kSlots;
    }

    std::span<const int> Fill(lua_State* L, Entry& entry, std::string_view text, bool split);

    std::array<Entry, kSlots> m_entries;
    std::array<int, kSlots * kMaxSteps> m_refs{};
};

} // namespace interop::detail
