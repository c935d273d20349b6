// The companions' shared part: which binding they forward to.
#include "lua_binding/lua_binding_companion.h"

#include "engine/game_object.h"

namespace Corvane {

// Settles which binding Forward will use: wake searches the object only when none is set, and
// start hands the result through AssignLuaBinding, so the derived class's LookUpMethods runs even
// when the search found nothing.
void LuaBindingCompanion::Awake()
{
    if (!m_binding)
        m_binding = engine::Ref<LuaBinding>(GetGameObject()->GetComponent<LuaBinding>());
}

void LuaBindingCompanion::Start() { AssignLuaBinding(m_binding.Get()); }

void LuaBindingCompanion::AssignLuaBinding(LuaBinding* binding)
{
    m_binding = engine::Ref<LuaBinding>(binding);
    LookUpMethods(binding);
}

void LuaBindingCompanion::Reflect(engine::FieldList<LuaBindingCompanion>& fields)
{
    fields.Add("binding", &LuaBindingCompanion::m_binding);
}

} // namespace Corvane
