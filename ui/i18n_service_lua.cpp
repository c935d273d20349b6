// Lua registration of the static-text service.
#include "ui/i18n_service.h"

#include "lua_interop/interop.h"

#include <fmt/format.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace Corvane {

namespace {

using UI::i18n::I18nService;

// A cell as ConfigUtil.LoadConfigToJson gives it to Lua: text, number, boolean or cjson.null.
nlohmann::ordered_json CellFromLua(const interop::Value& value, const std::string& where)
{
    // The tests run one after another and the first match decides which JSON type the cell gets,
    // which in turn picks the branch CellText takes when the text is looked up.
    if (value.IsString())
        return value.As<std::string>();
    // An integer is also a number in Lua, so this test must come before IsNumber. 7 then stays a
    // JSON integer and is written in decimal, while As<double> would send it through CellText's
    // floating-point branch.
    if (value.IsInteger())
        return value.As<lua_Integer>();
    if (value.IsNumber())
        return value.As<double>();
    if (value.IsBoolean())
        return value.As<bool>();
    // cjson.null is a light userdata, hence the test on the type. The cell is stored as JSON null
    // and still counts as present, so GetText returns "" for it without a warning.
    if (value.Type() == LUA_TLIGHTUSERDATA)
        return nullptr;
    throw std::invalid_argument(fmt::format("I18nService: the cell {0} is neither text, number nor boolean.", where));
}

// The table's rows {key = {en = "...", ...}, ...} as the JSON object the service keeps; nil is no table.
nlohmann::ordered_json ContentFromLua(const interop::Table& rows)
{
    // A default-made JSON value is null, not an empty object. For nil rows it is returned as it
    // is, and GetText's is_object test then answers each key as missing.
    nlohmann::ordered_json content;
    if (!rows)
        return content;
    content = nlohmann::ordered_json::object();
    rows.ForEach<interop::Value, interop::Value>([&](const interop::Value& key, const interop::Value& row) {
        // One bad row ends the whole conversion: the rows already copied go with the local object,
        // and no service is made.
        if (!key.IsString() || !row.IsTable())
            throw std::invalid_argument("I18nService: every row is a table under a text key.");
        const auto rowKey = key.As<std::string>();
        // ordered_json keeps its members in a vector, so adding a row may move the earlier ones.
        // This reference is therefore used only while its own row is filled, before the next key
        // is inserted.
        nlohmann::ordered_json& cells = content[rowKey] = nlohmann::ordered_json::object();
        row.As<interop::Table>().ForEach<interop::Value, interop::Value>(
            [&](const interop::Value& column, const interop::Value& cell) {
                if (!column.IsString())
                    throw std::invalid_argument(fmt::format("I18nService: the row {0} has a column without a text name.", rowKey));
                const auto name = column.As<std::string>();
                // The joined name only serves the error text: column "en" of row "title" is
                // reported as "title.en".
                cells[name] = CellFromLua(cell, rowKey + "." + name);
            });
    });
    return content;
}

} // namespace

void RegisterI18nService(interop::State& lua)
{
    // The factory hands Lua a shared pointer to a separate service, while Get returns a plain
    // pointer to the one in the registry slot. Changing the language on one leaves the other as it
    // was.
    interop::Class<I18nService>(lua, "Corvane.UI.i18n.I18nService",
                                "the UI's static texts by key in the current language (\"en\" at first)")
        .Factory([](const interop::Table& rows) { return std::make_shared<I18nService>(ContentFromLua(rows)); },
                 "i18n = Corvane.UI.i18n.I18nService(rows): a service of its own over rows as "
                 "Corvane.LuaUtil.ConfigUtil.LoadConfigToJson gives them ({key = {en = text, ...}, ...}; nil for none, "
                 "which answers every key as missing), not registered; error when a row is no table under a text key "
                 "or a cell is neither text, number, boolean nor cjson.null")
        .Static("Get", &I18nService::Get,
                "i18n = Corvane.UI.i18n.I18nService.Get(): the registered service, made from the \"StaticText\" table "
                "at start-up; nil (error logged) before that")
        .Property("ServiceType", &I18nService::ServiceType, "i18n.ServiceType: its registry slot, 13")
        .Method("ChangeCurrentLanguage", &I18nService::ChangeCurrentLanguage,
                "i18n:ChangeCurrentLanguage(lang): later lookups read the column lang (any code is taken; logged as a "
                "warning); labels already filled keep their text")
        .Method("GetText", &I18nService::GetText,
                "text = i18n:GetText(key): the key's text in the current language, each \\n written in the table a "
                "line break; \"\" with a warning when the key, or its text in that language, is missing");
}

} // namespace Corvane
