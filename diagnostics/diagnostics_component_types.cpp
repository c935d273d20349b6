// The diagnostics components that game folders may name.
#include "diagnostics/diagnostics_component_types.h"

#include "diagnostics/in_game_console.h"

#include "engine/documents/type_registry.h"

namespace Corvane::DebugUtil {

void RegisterDiagnosticsComponentTypes() { engine::ComponentTypes::Register<InGameConsole>("InGameConsole"); }

} // namespace Corvane::DebugUtil
