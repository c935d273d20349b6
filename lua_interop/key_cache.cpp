// Lua strings for the keys and path steps the host names, found again by the address and length of its text.
#include "lua_interop/key_cache.h"


namespace interop::detail {

void KeyCache::Reserve(lua_State* L)
{
    for (std::size_t i = 0; i < m_refs.size(); ++i) {
        lua_pushboolean(L, 0);
        m_refs[i] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    for (std::size_t i = 0; i < kSlots; ++i)
        m_entries[i].refs = &m_refs[i * kMaxSteps];
}

std::span<const int> KeyCache::Fill(lua_State* L, Entry& entry, std::string_view text, bool split)
{
    std::array<std::string_view, kMaxSteps> steps;
    std::size_t count = 0;
    if (split) {
        PathSteps path(text);
        for (std::string_view step; path.Next(step);) {
            if (count == kMaxSteps)
                return {};
            steps[count++] = step;
        }
    } else {
        steps[count++] = text;
    }
    entry.data = nullptr;
    entry.text.assign(text);
    entry.split = split;
    for (std::size_t i = 0; i < count; ++i) {
        lua_pushlstring(L, steps[i].data(), steps[i].size());
        lua_rawseti(L, LUA_REGISTRYINDEX, entry.refs[i]);
    }
    entry.count = count;
    entry.data = text.data();
    return {entry.refs, entry.count};
}

} // namespace interop::detail
