// The tab-separated configuration table format: key line, type line, data rows; and its typed JSON form.
#include "lua/config_table.h"

#include "core/errors.h"
#include "core/text.h"

#include <fmt/format.h>

#include <limits>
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
    // A break at the very end of the text opens no further line: "a\n" gives "a" and then nullopt,
    // while "a\n\n" gives "a", an empty line and then nullopt.
    if (position >= text.size())
        return std::nullopt;
    const std::size_t end = text.find_first_of("\r\n", position);
    const std::string_view line = text.substr(position, end == std::string_view::npos ? end : end - position);
    // Steps over the break, taking "\r\n" as one: in "a\r\nb" the break is at 1 and the next line
    // starts at 3. The size test comes before text[end + 1] so that a final "\r" does not read
    // past the text.
    if (end == std::string_view::npos)
        position = text.size();
    else
        position = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    return line;
}

// A line with n tabs gives n + 1 cells, so the result is never empty, and ConfigTableToJson relies
// on that for a row's first cell. "a\t\tb\t" gives "a", "", "b" and "".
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

[[noreturn]] void ThrowBadCell(std::string_view type, std::string_view val)
{
    // The placeholders are numbered because the message names the value before the type: ("int",
    // "x") reads: The cell "x" is not a valid int.
    throw FormatException(fmt::format("The cell \"{0}\" is not a valid {1}.", val, type));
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
    const std::optional<double> value = Text::ParseDouble(val);
    // A magnitude beyond float's range is refused before the narrowing, which could not hold it.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > std::numeric_limits<float>::max())
        ThrowBadCell("number", val);
    // The cell keeps only float precision, even though the JSON value stores a double: "16777217"
    // comes out as 16777216.
    return static_cast<float>(*value);
}

// Whether arrays and objects nest deeper than `limit`; counted without recursion, as the value may be deep.
bool NestedDeeperThan(const nlohmann::ordered_json& value, std::size_t limit)
{
    // Each value with the number of containers around it.
    std::vector<std::pair<const nlohmann::ordered_json*, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        // Copied out before the pop, since the entry is gone afterwards and the pushes below may
        // move the vector's storage.
        const auto [current, enclosing] = pending.back();
        pending.pop_back();
        if (!current->is_structured())
            continue;
        // Only containers reach this test. With limit 1, [5] passes because its array has 0 around
        // it, while [[5]] fails because the inner array has 1.
        if (enclosing >= limit)
            return true;
        for (const nlohmann::ordered_json& item : *current)
            pending.emplace_back(&item, enclosing + 1);
    }
    return false;
}

nlohmann::ordered_json ParseJsonCell(std::string_view val)
{
    nlohmann::ordered_json value;
    try {
        value = nlohmann::ordered_json::parse(val.begin(), val.end());
    } catch (const nlohmann::ordered_json::exception&) {
        // Turns the library's exception into a FormatException, so bad cells of every type fail
        // alike. An empty cell ends here too, as it is not valid JSON.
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
    // Two statements in this order, because each call moves position on. Empty lines count here:
    // an empty key line gives one key with an empty name.
    const std::optional<std::string_view> keys = NextLine(text, position);
    const std::optional<std::string_view> types = NextLine(text, position);
    if (!keys || !types)
        throw FormatException("A configuration table needs a key line and a type line.");
    // The lengths of the two lines are not compared; ConfigTableToJson checks them against each
    // row.
    ConfigTable table{SplitCells(*keys), SplitCells(*types), {}};
    while (const std::optional<std::string_view> line = NextLine(text, position)) {
        // Everything after the first empty line is ignored. A line of tabs alone is not empty and
        // becomes a row of empty cells.
        if (line->empty())
            break;
        table.rows.push_back(SplitCells(*line));
    }
    return table;
}

nlohmann::ordered_json ConfigTableToJson(const ConfigTable& table)
{
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    for (std::size_t n = 0; n < table.rows.size(); ++n) {
        const ConfigRow& row = table.rows[n];
        // Rows are counted from 1 in the messages, so "Data row 1" is the third line of the text.
        if (row.size() > table.keys.size())
            throw FormatException(fmt::format("Data row {0} has {1} cells for {2} keys.", n + 1, row.size(),
                                              table.keys.size()));
        // A short type line only matters for the cells that reach past it.
        if (row.size() > table.types.size())
            throw FormatException(fmt::format("Data row {0} has {1} cells for {2} types.", n + 1, row.size(),
                                              table.types.size()));
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // Runs over the row's cells only, so a short row leaves out the remaining keys instead of
        // setting them to null. If a key name occurs twice, the later cell wins.
        for (std::size_t i = 0; i < row.size(); ++i)
            object[table.keys[i]] = ProcessConfigColumnToJson(table.types[i], row[i]);
        // The row's key is the raw text of its first cell: with type int, "7" names the row "7",
        // while the field inside holds the number 7.
        result[row.front()] = std::move(object);
    }
    return result;
}

nlohmann::ordered_json ProcessConfigColumnToJson(std::string_view type, std::string_view val)
{
    if (type == "int")
        return ParseInt(val);
    if (type == "string")
        return std::string(val);
    if (type == "number")
        return ParseNumber(val);
    // Unlike the number and json types this does not throw: "TRUE", "yes" and an empty cell all
    // give false.
    if (type == "boolean" || type == "bool")
        return val == "true" || val == "1";
    if (type == "json")
        return ParseJsonCell(val);
    return nullptr;
}

} // namespace Corvane::LuaUtil
