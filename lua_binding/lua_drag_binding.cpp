// LuaDragBinding: drags forwarded to the binding's current instance.
#include "lua_binding/lua_drag_binding.h"

#include "lua_interop/interop.h"

#include "engine/events/pointer_event_data.h"

namespace Corvane::Asset {

// Resolves the instance's three drag methods into stored functions, which the handlers pass to
// Forward together with the address of the event data. The handlers look up no names themselves,
// so a changed binding takes effect through LookUpMethods.
void LuaDragBinding::LookUpMethods(const LuaBinding* binding)
{
    m_onBeginDrag = MethodOf<LuaUtil::LuaDragEventFunction>(binding, "begin_drag");
    m_onEndDrag = MethodOf<LuaUtil::LuaDragEventFunction>(binding, "end_drag");
    m_onDrag = MethodOf<LuaUtil::LuaDragEventFunction>(binding, "drag");
}

void LuaDragBinding::OnBeginDrag(engine::PointerEventData& eventData) { Forward(m_onBeginDrag, &eventData); }

void LuaDragBinding::OnDrag(engine::PointerEventData& eventData) { Forward(m_onDrag, &eventData); }

void LuaDragBinding::OnEndDrag(engine::PointerEventData& eventData) { Forward(m_onEndDrag, &eventData); }

void LuaDragBinding::Reflect(engine::FieldList<LuaDragBinding>& fields)
{
    // Adds no fields of its own.
    fields.Include<LuaBindingCompanion>();
}

} // namespace Corvane::Asset
