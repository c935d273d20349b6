// Counts heap allocations: C++ operator new in the whole program, and the allocations of one Lua state.
#include "bench/lua_interop/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic because operator new may run on several threads at once; relaxed order is enough for a
// bare count.
std::atomic<std::uint64_t> g_cppAllocations{0};
std::uint64_t g_luaAllocations = 0;

lua_Alloc g_luaAlloc = nullptr;
void* g_luaAllocData = nullptr;

void* CountingAlloc(void* ud, void* block, std::size_t oldSize, std::size_t newSize)
{
    // With a null block, Lua passes a kind of object in oldSize rather than a size, so the null
    // test comes first. Growing from 16 to 32 bytes counts; shrinking or freeing does not.
    if (newSize > 0 && (!block || newSize > oldSize))
        ++g_luaAllocations;
    return g_luaAlloc(ud, block, oldSize, newSize);
}

} // namespace

void* operator new(std::size_t size)
{
    g_cppAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory here.
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace bench {

std::uint64_t CppAllocations() { return g_cppAllocations.load(std::memory_order_relaxed); }

void CountLuaAllocations(lua_State* L)
{
    // Must come first: it fills g_luaAllocData, which the next call hands on.
    g_luaAlloc = lua_getallocf(L, &g_luaAllocData);
    lua_setallocf(L, CountingAlloc, g_luaAllocData);
}

std::uint64_t LuaAllocations() { return g_luaAllocations; }

} // namespace bench
