// Lua registration of the configuration tables.
#include "lua/config_util.h"
#include "lua/lua_vm.h"

#include "lua_interop/interop.h"

namespace Corvane {

namespace {

// JSON as Lua values: objects and arrays become tables (arrays from 1), null leaves the key unset. The recursion is
// as deep as the value, which the table's reader bounds (LuaUtil::MAX_JSON_CELL_DEPTH).
interop::Table JsonContainerToLua(interop::State& lua, const nlohmann::json& json);

template <class K>
void StoreJson(interop::State& lua, const interop::Table& target, const K& key, const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::array:
        target.Set(key, JsonContainerToLua(lua, value));
        break;
    case nlohmann::json::value_t::boolean:
        target.Set(key, value.get<bool>());
        break;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        target.Set(key, value.get<lua_Integer>());
        break;
    case nlohmann::json::value_t::number_float:
        target.Set(key, value.get<double>());
        break;
    case nlohmann::json::value_t::string:
        target.Set(key, value.get_ref<const std::string&>());
        break;
    default:
        break;
    }
}

interop::Table JsonContainerToLua(interop::State& lua, const nlohmann::json& json)
{
    interop::Table table = lua.NewTable();
    if (json.is_array()) {
        for (std::size_t i = 0; i < json.size(); ++i)
            StoreJson(lua, table, static_cast<lua_Integer>(i + 1), json[i]);
    } else {
        for (const auto& [key, value] : json.items())
            StoreJson(lua, table, key, value);
    }
    return table;
}

} // namespace

void RegisterConfigUtil(interop::State& lua)
{
    using LuaUtil::ConfigUtil;

    interop::Namespace(lua, "Corvane.LuaUtil.ConfigUtil")
        .Function("LoadConfigFile", &ConfigUtil::LoadConfigFile,
                  "Corvane.LuaUtil.ConfigUtil.LoadConfigFile(name): {keys, types, rows} of strings, or nil")
        .Function("LoadConfigToJson",
                  [&lua](const std::string& filename) {
                      const std::optional<nlohmann::json> json = ConfigUtil::LoadConfigToJson(filename);
                      return json ? JsonContainerToLua(lua, *json) : interop::Table();
                  },
                  "Corvane.LuaUtil.ConfigUtil.LoadConfigToJson(name): rows keyed by their first cell, typed, or nil");
}

} // namespace Corvane
