// Registration of the UI components by name.
#include "ui/ui_component_types.h"

#include "ui/static_i18n_text.h"

#include "engine/documents/type_registry.h"

namespace Corvane::UI {

void RegisterUiComponentTypes() { engine::ComponentTypes::Register<i18n::StaticI18nText>("StaticI18nText"); }

} // namespace Corvane::UI
