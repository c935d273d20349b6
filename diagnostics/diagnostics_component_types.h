// Registration of the diagnostics components with the engine, so documents can name them.
#pragma once

namespace Corvane::DebugUtil {

// Repeated calls do nothing.
void RegisterDiagnosticsComponentTypes();

} // namespace Corvane::DebugUtil
