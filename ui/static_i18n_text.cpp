// The static-text label filler.
#include "ui/static_i18n_text.h"

#include "ui/i18n_service.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/rich_text_label.h"

namespace Corvane::UI::i18n {

// Looks up the key in the static-text service and writes the result to the label on the same
// object, unless the label is marked as dynamic.
void StaticI18nText::Awake()
{
    if (m_forceDynamic)
        return;
    auto* label = GetGameObject()->GetComponent<engine::RichTextLabel>();
    if (label == nullptr) {
        engine::Log::Error("StaticI18nText on \"" + GetGameObject()->GetName() + "\" has no RichTextLabel beside it.");
        return;
    }
    // GetText returns "" for a missing key, so the label is then emptied and does not keep its
    // template text.
    if (const I18nService* service = I18nService::Get())
        label->SetText(service->GetText(m_key));
}

void StaticI18nText::Reflect(engine::FieldList<StaticI18nText>& fields)
{
    fields.Add("key", &StaticI18nText::m_key).Add("forceDynamic", &StaticI18nText::m_forceDynamic);
}

} // namespace Corvane::UI::i18n
