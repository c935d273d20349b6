// Lua registration of the configuration tables.
#include "lua/config_util.h"
#include "lua/lua_vm.h"

#include "lua_interop/interop.h"

namespace Corvane::LuaUtil {
// A JSON null as lua-cjson gives it (cjson.null, the null light userdata), so the key stays present.
struct JsonNull {};
} // namespace Corvane::LuaUtil

template <>
struct interop::Stack<Corvane::LuaUtil::JsonNull> {
    static void Push(lua_State* L, Corvane::LuaUtil::JsonNull) { lua_pushlightuserdata(L, nullptr); }
};

namespace Corvane {

namespace {

// JSON as Lua values: objects and arrays become tables (arrays from 1), null is cjson.null. The recursion is
// as deep as the value, which the table's reader bounds (LuaUtil::MAX_JSON_CELL_DEPTH).
interop::Table JsonContainerToLua(interop::State& lua, const nlohmann::ordered_json& json);

template <class K>
void StoreJson(interop::State& lua, const interop::Table& target, const K& key, const nlohmann::ordered_json& value)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::object:
    case nlohmann::ordered_json::value_t::array:
        target.Set(key, JsonContainerToLua(lua, value));
        break;
    case nlohmann::ordered_json::value_t::boolean:
        target.Set(key, value.get<bool>());
        break;
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned:
        target.Set(key, value.get<lua_Integer>());
        break;
    case nlohmann::ordered_json::value_t::number_float:
        target.Set(key, value.get<double>());
        break;
    case nlohmann::ordered_json::value_t::string:
        target.Set(key, value.get_ref<const std::string&>());
        break;
    default: // null; binary and discarded values never come out of a table
        target.Set(key, LuaUtil::JsonNull{});
        break;
    }
}

interop::Table JsonContainerToLua(interop::State& lua, const nlohmann::ordered_json& json)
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
                  "t = Corvane.LuaUtil.ConfigUtil.LoadConfigFile(name): the table Assets/Res/Xlsx/<name>.tsv as "
                  "{keys = {...}, types = {...}, rows = {{...}, ...}}, every cell a string; nil (error logged) when it "
                  "is missing or malformed")
        .Function("LoadConfigToJson",
                  [&lua](const std::string& filename) {
                      const std::optional<nlohmann::ordered_json> json = ConfigUtil::LoadConfigToJson(filename);
                      return json ? JsonContainerToLua(lua, *json) : interop::Table();
                  },
                  "rows = Corvane.LuaUtil.ConfigUtil.LoadConfigToJson(name): the same table's rows keyed by their "
                  "first cell, each a table of its cells by key, typed by the type line (int, number, string, "
                  "boolean, json; a JSON null is cjson.null); nil (error logged) when it is missing, malformed or a "
                  "cell does not convert");
}

} // namespace Corvane
