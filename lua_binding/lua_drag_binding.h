// LuaDragBinding: the drags of a UI object reach its LuaBinding's instance.
#pragma once

#include "lua_binding/lua_binding_companion.h"

#include "lua/lua_delegates.h"

#include "engine/events/event_handlers.h"

namespace Corvane::Asset {

// "begin_drag", "drag", "end_drag"(instance, pointer event data), as the event system hands the drags over.
// Documents: {"type": "LuaDragBinding"} ("binding" optional).
class LuaDragBinding final : public LuaBindingCompanion,
                             public engine::IBeginDragHandler,
                             public engine::IDragHandler,
                             public engine::IEndDragHandler {
public:
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    // The companion's fields. Registered as "LuaDragBinding".
    static void Reflect(engine::FieldList<LuaDragBinding>& fields);

protected:
    void LookUpMethods(const LuaBinding* binding) override;

private:
    LuaUtil::LuaDragEventFunction m_onBeginDrag;
    LuaUtil::LuaDragEventFunction m_onEndDrag;
    LuaUtil::LuaDragEventFunction m_onDrag;
};

} // namespace Corvane::Asset
