// The host-side record of one Lua state, shared with every handle so that handles outlive it safely.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "lua_interop/fwd.h"
#include "lua_interop/key_cache.h"

namespace interop::detail {

struct StateCore : std::enable_shared_from_this<StateCore> {
    lua_State* L = nullptr; // the main thread; null once the state is closed
    State* owner = nullptr;
    std::thread::id thread; // releases from other threads wait for State::Tick

    std::mutex releaseMutex; // guards pendingReleases, and L for releasing threads
    std::vector<int> pendingReleases;

    // The guard keeps the message of a caught exception here, outside any C++ frame, until lua_error.
    std::string pendingError;
    int pendingArg = 0;

    int objectCacheRef = LUA_NOREF; // weak-valued: object address -> its one userdata
    int hostRootRef = LUA_NOREF;    // what require "host" returns
    int builtinsRef = LUA_NOREF;    // name -> opener

    // Objects without a lifetime token that Lua was given, by complete-object address: Forget drops the token.
    std::unordered_map<const void*, std::shared_ptr<const void>> untracked;

    KeyCache keys; // the host's keys and paths as Lua strings
    std::vector<int> metatables; // registry references of the class metatables, by ClassInfo::id

    std::vector<Loader> loaders;
    std::vector<Doc> docs;
};

inline StateCore* CoreOf(lua_State* L)
{
    return *static_cast<StateCore**>(lua_getextraspace(L));
}

} // namespace interop::detail
