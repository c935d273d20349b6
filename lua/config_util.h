// Configuration tables by name: as string arrays in a Lua table, or as a typed JSON object.
#pragma once

#include "lua_interop/handle.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Corvane::LuaUtil {

// Main thread only. Tables are the text assets "Assets/Res/Xlsx/" + name + ".tsv", read afresh on every call.
class ConfigUtil {
public:
    ConfigUtil() = delete;

    static constexpr const char* CONFIG_PATH_PREFIX = "Xlsx/";

    // {keys = {...}, types = {...}, rows = {{...}, ...}}, every value a string. Null when the table does not exist
    // or is malformed (logged as an error).
    static interop::Table LoadConfigFile(const std::string& filename);
    // Rows keyed by their first cell, cells typed by the type line. Nullopt when the table does not exist or is
    // malformed (logged as an error).
    static std::optional<nlohmann::ordered_json> LoadConfigToJson(const std::string& filename);

    // A new Lua table with values[i] at i + 1.
    static interop::Table ConvertStringArrayToLua(const std::vector<std::string>& values);
};

} // namespace Corvane::LuaUtil
