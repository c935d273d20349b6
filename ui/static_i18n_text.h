// StaticI18nText: fills the rich-text label on its object with the static text of its key, once, as it wakes.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"

#include <string>
#include <utility>

namespace Corvane::UI::i18n {

// Neither a later language change nor a new key refreshes the label: views made afterwards show the new text.
class StaticI18nText final : public engine::Behaviour {
public:
    const std::string& Key() const { return m_key; }
    void SetKey(std::string key) { m_key = std::move(key); }
    // Set when the Lua program writes the label itself: the label keeps the text of its template.
    bool ForceDynamic() const { return m_forceDynamic; }

    // "key", "forceDynamic". Registered as "StaticI18nText".
    static void Reflect(engine::FieldList<StaticI18nText>& fields);

protected:
    // Without a label on the object (an error), or without the service yet (the registry logs the empty slot), the
    // label is left as it is.
    void Awake() override;

private:
    std::string m_key;
    bool m_forceDynamic = false;
};

} // namespace Corvane::UI::i18n
