// The UI animation components that game folders may name.
#include "ui_animation/ui_animation_component_types.h"

#include "ui_animation/button_sag.h"
#include "ui_animation/sag.h"
#include "ui_animation/toggle_sag.h"

#include "engine/documents/type_registry.h"

namespace Corvane {

void RegisterUiAnimationComponentTypes()
{
    using namespace StateActionGroup;
    engine::ComponentTypes::Register<SAG>("SAG");
    engine::ComponentTypes::Register<ButtonSAG>("ButtonSAG");
    engine::ComponentTypes::Register<ToggleSAG>("ToggleSAG");
}

} // namespace Corvane
