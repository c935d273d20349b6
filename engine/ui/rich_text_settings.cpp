// The rich-text settings and the one installed for the whole process.
#include "engine/ui/rich_text_settings.h"

namespace engine {

namespace {

Ref<RichTextSettings>& Installed()
{
    static Ref<RichTextSettings> settings;
    return settings;
}

} // namespace

RichTextSettings::RichTextSettings() = default;

RichTextSettings::~RichTextSettings() = default;

RichTextSettings* RichTextSettings::GetDefaultSettings() { return Installed().Get(); }

void RichTextSettings::SetDefaultSettings(RichTextSettings* settings) { Installed() = Ref<RichTextSettings>(settings); }

void RichTextSettings::Reflect(FieldList<RichTextSettings>& fields)
{
    fields.Add("defaultFontSize", &RichTextSettings::m_defaultFontSize);
}

} // namespace engine
