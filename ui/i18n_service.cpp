// The static-text lookup: row by key, cell by language, escaped line breaks resolved.
#include "ui/i18n_service.h"

#include "engine/log.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <utility>

namespace Corvane::UI::i18n {

namespace {

// "\n" written as two characters in the table stands for a line break; other backslashes stay.
std::string ResolveLineBreaks(std::string text)
{
    std::string resolved;
    resolved.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            resolved += '\n';
            ++i;
        } else {
            resolved += text[i];
        }
    }
    return resolved;
}

} // namespace

I18nService::I18nService(nlohmann::ordered_json content) : m_i18nContent(std::move(content)) {}

I18nService* I18nService::Get()
{
    return Common::HostServiceManager::Get<I18nService>(Common::HostServiceManager::ServiceType::I18N);
}

void I18nService::ChangeCurrentLanguage(const std::string& lang)
{
    m_currentLang = lang;
    engine::Log::Warning("Static text language : " + lang);
}

std::string I18nService::GetText(const std::string& key) const
{
    const auto row = m_i18nContent.is_object() ? m_i18nContent.find(key) : m_i18nContent.end();
    if (!m_i18nContent.is_object() || row == m_i18nContent.end()) {
        engine::Log::Warning("key " + key + " not present in static-i18n config");
        return "";
    }
    const auto cell = row->is_object() ? row->find(m_currentLang) : row->end();
    if (!row->is_object() || cell == row->end()) {
        engine::Log::Warning(fmt::format("key {0} has no text in language {1} in static-i18n config", key, m_currentLang));
        return "";
    }
    return ResolveLineBreaks(CellText(*cell));
}

std::string I18nService::CellText(const nlohmann::ordered_json& cell)
{
    switch (cell.type()) {
    case nlohmann::ordered_json::value_t::string:
        return cell.get<std::string>();
    case nlohmann::ordered_json::value_t::number_float: {
        // "number" columns are single precision: print the float, not the double it widened to.
        const double value = cell.get<double>();
        if (std::fabs(value) <= std::numeric_limits<float>::max()) {
            const auto single = static_cast<float>(value);
            if (static_cast<double>(single) == value)
                return fmt::format("{}", single);
        }
        return fmt::format("{}", value);
    }
    case nlohmann::ordered_json::value_t::null:
        return "";
    default: // integers, booleans, arrays and objects as JSON writes them
        return cell.dump();
    }
}

} // namespace Corvane::UI::i18n
