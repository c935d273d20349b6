// Registration of the UI animation components with the engine, so documents can name them.
#pragma once

namespace Corvane {

// "SAG", "ButtonSAG", "ToggleSAG". Repeated calls do nothing.
void RegisterUiAnimationComponentTypes();

} // namespace Corvane
