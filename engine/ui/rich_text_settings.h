// RichTextSettings: the rich-text package's global settings, a data asset the game installs at start-up.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/documents/scriptable_object.h"

namespace engine {

// Documents (.asset): {"type": "RichTextSettings", "defaultFontSize": 24}.
class RichTextSettings final : public ScriptableObject {
public:
    RichTextSettings();
    ~RichTextSettings() override;

    // The font size a rich-text label starts with.
    float GetDefaultFontSize() const { return m_defaultFontSize; }
    void SetDefaultFontSize(float size) { m_defaultFontSize = size; }

    // The installed settings, held weakly: null when none are installed or they were destroyed.
    static RichTextSettings* GetDefaultSettings();
    static void SetDefaultSettings(RichTextSettings* settings);

    // "defaultFontSize". Registered as "RichTextSettings".
    static void Reflect(FieldList<RichTextSettings>& fields);

private:
    float m_defaultFontSize = 24.0f;
};

} // namespace engine
