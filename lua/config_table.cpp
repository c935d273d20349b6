// The tab-separated configuration table format: key line, type line, data rows; and its typed JSON form.
#include "lua/config_table.h"

#include "core/errors.h"
#include "core/text.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Corvane::LuaUtil {

namespace {

// The next line of text from `position` on, without its line break; nullopt at the end of the text.
std::optional<std::string_view> NextLine(std::string_view text, std::size_t& position)
{
    if (position >= text.size())
        return std::nullopt;
    const std::size_t end = text.find_first_of("\r\n", position);
    const std::string_view line = text.substr(position, end == std::string_view::npos ? end : end - position);
    if (end == std::string_view::npos)
        position = text.size();
    else
        position = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    return line;
}

ConfigRow SplitCells(std::string_view line)
{
    ConfigRow cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        cells.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            return cells;
        start = tab + 1;
    }
}

bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimNumberSpace(std::string_view text)
{
    while (!text.empty() && IsNumberSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsNumberSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void ThrowBadCell(std::string_view type, std::string_view val)
{
    throw FormatException(fmt::format("The cell \"{0}\" is not a valid {1}.", val, type));
}

// from_chars takes no leading plus; both signs are allowed here, once.
std::string_view WithoutPlus(std::string_view text)
{
    if (!text.empty() && text.front() == '+' && (text.size() == 1 || text[1] != '-'))
        text.remove_prefix(1);
    return text;
}

std::int32_t ParseInt(std::string_view val)
{
    const std::optional<std::int32_t> value = Text::ParseInt32(val);
    if (!value)
        ThrowBadCell("int", val);
    return *value;
}

float ParseNumber(std::string_view val)
{
    const std::string_view text = WithoutPlus(TrimNumberSpace(val));
    // Digits, point, sign and exponent only: no "inf", "nan" or hexadecimal forms.
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
        ThrowBadCell("number", val);
    float value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        ThrowBadCell("number", val);
    return value;
}

// Whether arrays and objects nest deeper than `limit`; counted without recursion, as the value may be deep.
bool NestedDeeperThan(const nlohmann::json& value, std::size_t limit)
{
    // Each value with the number of containers around it.
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [current, enclosing] = pending.back();
        pending.pop_back();
        if (!current->is_structured())
            continue;
        if (enclosing >= limit)
            return true;
        for (const nlohmann::json& item : *current)
            pending.emplace_back(&item, enclosing + 1);
    }
    return false;
}

nlohmann::json ParseJsonCell(std::string_view val)
{
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(val.begin(), val.end());
    } catch (const nlohmann::json::exception&) {
        ThrowBadCell("json", val);
    }
    if (NestedDeeperThan(value, MAX_JSON_CELL_DEPTH))
        throw FormatException(fmt::format("The json cell \"{0}...\" is nested deeper than {1} levels.",
                                          val.substr(0, 20), MAX_JSON_CELL_DEPTH));
    return value;
}

} // namespace

ConfigTable ParseConfigTable(std::string_view text)
{
    std::size_t position = 0;
    const std::optional<std::string_view> keys = NextLine(text, position);
    const std::optional<std::string_view> types = NextLine(text, position);
    if (!keys || !types)
        throw FormatException("A configuration table needs a key line and a type line.");
    ConfigTable table{SplitCells(*keys), SplitCells(*types), {}};
    while (const std::optional<std::string_view> line = NextLine(text, position)) {
        if (line->empty())
            break;
        table.rows.push_back(SplitCells(*line));
    }
    return table;
}

nlohmann::json ConfigTableToJson(const ConfigTable& table)
{
    nlohmann::json result = nlohmann::json::object();
    for (std::size_t n = 0; n < table.rows.size(); ++n) {
        const ConfigRow& row = table.rows[n];
        if (row.size() > table.keys.size())
            throw FormatException(fmt::format("Data row {0} has {1} cells for {2} keys.", n + 1, row.size(),
                                              table.keys.size()));
        // A short type line only matters for the cells that reach past it.
        if (row.size() > table.types.size())
            throw FormatException(fmt::format("Data row {0} has {1} cells for {2} types.", n + 1, row.size(),
                                              table.types.size()));
        nlohmann::json object = nlohmann::json::object();
        for (std::size_t i = 0; i < row.size(); ++i)
            object[table.keys[i]] = ProcessConfigColumnToJson(table.types[i], row[i]);
        result[row.front()] = std::move(object);
    }
    return result;
}

nlohmann::json ProcessConfigColumnToJson(std::string_view type, std::string_view val)
{
    if (type == "int")
        return ParseInt(val);
    if (type == "string")
        return std::string(val);
    if (type == "number")
        return ParseNumber(val);
    if (type == "boolean" || type == "bool")
        return val == "true" || val == "1";
    if (type == "json")
        return ParseJsonCell(val);
    return nullptr;
}

} // namespace Corvane::LuaUtil
