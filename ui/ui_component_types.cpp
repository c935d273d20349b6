// Registration of the UI components by name.
#include "ui/ui_component_types.h"

#include "ui/camera_scaler.h"
#include "ui/desktop_system_ui_size_modifier.h"
#include "ui/pixel_perfect_scaler.h"
#include "ui/screen_area_adapter.h"
#include "ui/screen_aspect_match.h"
#include "ui/static_i18n_text.h"

#include "engine/documents/type_registry.h"

namespace Corvane::UI {

// Ties each UI component class to the name under which documents refer to it, so this has to run
// before a document that uses one of them is loaded.
void RegisterUiComponentTypes()
{
    // The strings are independent of the C++ names and leave out the namespaces. Renaming a class
    // is harmless, but changing a string breaks the documents that use it.
    engine::ComponentTypes::Register<i18n::StaticI18nText>("StaticI18nText");
    engine::ComponentTypes::Register<ScreenAreaAdapter>("ScreenAreaAdapter");
    engine::ComponentTypes::Register<ScreenAspectMatch>("ScreenAspectMatch");
    engine::ComponentTypes::Register<Screens::PixelPerfectScaler>("PixelPerfectScaler");
    engine::ComponentTypes::Register<PixelPerfect::CameraScaler>("CameraScaler");
    engine::ComponentTypes::Register<DesktopSystemUISizeModifier>("DesktopSystemUISizeModifier");
}

} // namespace Corvane::UI
