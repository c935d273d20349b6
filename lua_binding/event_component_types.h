// Registration of the Lua binding components with the engine, so documents can carry them.
#pragma once

namespace Corvane {

// LuaBinding, its companions, the event components and receivers. Repeated calls do nothing.
void RegisterLuaBindingComponentTypes();

} // namespace Corvane
