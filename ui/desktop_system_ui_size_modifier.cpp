// The desktop size setting's serialised field.
#include "ui/desktop_system_ui_size_modifier.h"

namespace Corvane::UI {

void DesktopSystemUISizeModifier::Reflect(engine::FieldList<DesktopSystemUISizeModifier>& fields)
{
    fields.Add("shrike", &DesktopSystemUISizeModifier::m_shrike);
}

} // namespace Corvane::UI
