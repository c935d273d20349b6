// DesktopSystemUISizeModifier: a size setting that templates carry for desktop systems; it acts on nothing yet.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"

namespace Corvane::UI {

class DesktopSystemUISizeModifier final : public engine::Behaviour {
public:
    float Shrike() const { return m_shrike; }

    // "shrike". Registered as "DesktopSystemUISizeModifier".
    static void Reflect(engine::FieldList<DesktopSystemUISizeModifier>& fields);

private:
    float m_shrike = 3.0f;
};

} // namespace Corvane::UI
