// Typed views of the Lua functions through which host components call the Lua program's methods.
#pragma once

#include "lua/lua_event_payload.h"

#include "lua_interop/invoke.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Collision;
class GameObject;
class PointerEventData;
}

namespace Corvane::Asset {
class AssetReference;
}

namespace Corvane::LuaUtil {

// A class's "new"(engine object): the new instance, or whatever "new" returned (checked by the caller).
using LuaBindingClassNew = std::function<interop::Value(engine::GameObject*)>;
// A method called with the instance only: "awake", "start", "recycle", "destroy", "enable", "disable".
using LuaEventFunction = std::function<void(const interop::Table&)>;
// "collision_enter", "collision_exit": (instance, the collision seen from this side), the collision a copy of its own.
using LuaCollisionEventFunction = std::function<void(const interop::Table&, engine::Collision)>;
// "begin_drag", "drag", "end_drag": (instance, pointer event data).
using LuaDragEventFunction = std::function<void(const interop::Table&, engine::PointerEventData*)>;
// Methods of configured events and of companions: (instance, payload) and one typed value; the payload of
// "trigger_enter" and "trigger_exit" is the other collider, of "animator_move" and "animator_ik" the animator.
using NoneEventAction = std::function<void(const interop::Table&, const EventPayload&)>;
using IntEventAction = std::function<void(const interop::Table&, const EventPayload&, std::int32_t)>;
using FloatEventAction = std::function<void(const interop::Table&, const EventPayload&, float)>;
using StringEventAction = std::function<void(const interop::Table&, const EventPayload&, const std::string&)>;
using AssetEventAction =
    std::function<void(const interop::Table&, const EventPayload&, const std::shared_ptr<Asset::AssetReference>&)>;
// The Lua event-binding service: Dispatch(id, payload); AddEventListener and RemoveEventListener(name, component,
// function).
using BindingEventDispatch = std::function<void(std::int64_t, const EventPayload&)>;

} // namespace Corvane::LuaUtil
