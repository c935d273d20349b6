// The UI components that documents name.
#pragma once

namespace Corvane::UI {

// "StaticI18nText". Repeated calls do nothing.
void RegisterUiComponentTypes();

} // namespace Corvane::UI
