// I18nService: the static texts of the UI, looked up by key in the current language.
#pragma once

#include "core/host_service_manager.h"
#include "core/i_service.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Corvane::UI::i18n {

// Holds the "StaticText" configuration table in its typed JSON form: one member per row, named by its key, whose
// object has one member per language column ("en", ...). Main thread only.
class I18nService final : public Common::IService {
public:
    static constexpr const char* DEFAULT_LANGUAGE = "en";

    // Keeps `content` as given; null (no table at start-up) answers every lookup as a missing key.
    explicit I18nService(nlohmann::ordered_json content);

    // The service in slot I18N, or null (logged by the registry).
    static I18nService* Get();

    int ServiceType() const override { return static_cast<int>(Common::HostServiceManager::ServiceType::I18N); }
    void Initialize() override {}
    void Destroy() override {}

    const std::string& CurrentLanguage() const { return m_currentLang; }
    // Any code is taken, also one that no column carries; logged as a warning.
    void ChangeCurrentLanguage(const std::string& lang);
    // The row's cell of the current language as text, each backslash-n two-character sequence turned into a line
    // break. "" with a warning when the key or its cell in that language is missing.
    std::string GetText(const std::string& key) const;

    // A cell as text: a string as it stands, integers in decimal, numbers in their shortest round-trip form,
    // booleans as "true" or "false", null as "", arrays and objects as compact JSON.
    static std::string CellText(const nlohmann::ordered_json& cell);

private:
    std::string m_currentLang = DEFAULT_LANGUAGE;
    nlohmann::ordered_json m_i18nContent;
};

} // namespace Corvane::UI::i18n
