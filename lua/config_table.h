// The tab-separated configuration table format: key line, type line, data rows; and its typed JSON form.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::LuaUtil {

using ConfigRow = std::vector<std::string>;

struct ConfigTable {
    ConfigRow keys;
    ConfigRow types;
    // Data rows up to the first empty line; cells are split at tabs, empty cells kept.
    std::vector<ConfigRow> rows;
};

// Lines end at "\n", "\r\n" or "\r". Throws FormatException when the text has fewer than two lines.
ConfigTable ParseConfigTable(std::string_view text);

// Rows keyed by their first cell, in file order (a later row replaces an earlier one of the same key in its place),
// each an object of its cells in column order, named by the key line and converted by the type line. A row may be
// shorter than the key line. Throws FormatException for a cell that does not convert, or a row longer than the key
// line or the type line.
nlohmann::ordered_json ConfigTableToJson(const ConfigTable& table);

// Arrays and objects of a "json" cell nest at most this deep: the cell's value is converted to Lua recursively.
inline constexpr std::size_t MAX_JSON_CELL_DEPTH = 100;

// One cell by its type word: "int", "string", "number", "boolean"/"bool", "json"; any other word gives null.
// Numbers are read the same whatever the locale. Throws FormatException for a cell that does not convert or a
// "json" cell nested deeper than MAX_JSON_CELL_DEPTH.
nlohmann::ordered_json ProcessConfigColumnToJson(std::string_view type, std::string_view val);

} // namespace Corvane::LuaUtil
