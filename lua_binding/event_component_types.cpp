// Every component of the Lua binding by the name documents give it.
#include "lua_binding/event_component_types.h"

#include "lua_binding/event_callback_receiver.h"
#include "lua_binding/lua_animator_bindings.h"
#include "lua_binding/lua_binding.h"
#include "lua_binding/lua_binding_link_events.h"
#include "lua_binding/lua_binding_simple_events.h"
#include "lua_binding/lua_binding_timed_events.h"
#include "lua_binding/lua_collision_binding.h"
#include "lua_binding/lua_drag_binding.h"
#include "lua_binding/lua_enable_binding.h"
#include "lua_binding/lua_global_event.h"
#include "lua_binding/trigger_event_receiver.h"

#include "engine/documents/type_registry.h"

namespace Corvane {

// Ties each component class of the Lua binding to the type name that documents use for it. The
// strings are therefore part of the document format: a class can be renamed in C++ while its
// string stays, but a changed string no longer matches existing documents. A new component needs
// its own line here before documents can name it.
void RegisterLuaBindingComponentTypes()
{
    using engine::ComponentTypes;
    using namespace LuaBindingEvent;
    ComponentTypes::Register<LuaBinding>("LuaBinding");
    ComponentTypes::Register<LuaEnableBinding>("LuaEnableBinding");
    ComponentTypes::Register<LuaAnimatorIKBinding>("LuaAnimatorIKBinding");
    // Kept apart from the IK component because its mere presence hands root motion to Lua; an
    // object that needs only IK should not carry it.
    ComponentTypes::Register<LuaAnimatorMoveBinding>("LuaAnimatorMoveBinding");
    ComponentTypes::Register<LuaCollisionBinding>("LuaCollisionBinding");
    // The class lives in the Asset namespace, but the document name leaves that out. Names here
    // must thus differ from each other even across namespaces.
    ComponentTypes::Register<Asset::LuaDragBinding>("LuaDragBinding");
    ComponentTypes::Register<LuaGlobalEvent>("LuaGlobalEvent");
    // Lua knows this class by its full dotted name instead, so the two strings are not
    // interchangeable.
    ComponentTypes::Register<AnimationEvent::EventCallbackReceiver>("EventCallbackReceiver");
    // A derived receiver needs its own name; the base class's entry creates only the base.
    ComponentTypes::Register<AnimationEvent::TriggerEventReceiver>("TriggerEventReceiver");
    ComponentTypes::Register<LuaBindingClickEvent>("LuaBindingClickEvent");
    ComponentTypes::Register<LuaBindingFingerClickEvent>("LuaBindingFingerClickEvent");
    ComponentTypes::Register<LuaBindingDragEvent>("LuaBindingDragEvent");
    ComponentTypes::Register<LuaBindingEnterLeaveEvent>("LuaBindingEnterLeaveEvent");
    ComponentTypes::Register<LuaBindingToggleEvent>("LuaBindingToggleEvent");
    ComponentTypes::Register<LuaBindingUpDownMoveEvent>("LuaBindingUpDownMoveEvent");
    ComponentTypes::Register<LuaBindingClickLongTapEvent>("LuaBindingClickLongTapEvent");
    ComponentTypes::Register<LuaBindingPressAndHoldEvent>("LuaBindingPressAndHoldEvent");
    ComponentTypes::Register<LuaBindingTextLinkEvent>("LuaBindingTextLinkEvent");
    ComponentTypes::Register<LuaBindingUpwardEventReceiver>("LuaBindingUpwardEventReceiver");
    // As in the lines above, the string equals the bare class name.
    ComponentTypes::Register<UpwardClickEvent>("UpwardClickEvent");
}

} // namespace Corvane
