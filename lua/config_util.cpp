// Configuration tables by name: as string arrays in a Lua table, or as a typed JSON object.
#include "lua/config_util.h"

#include "lua/config_table.h"
#include "lua/lua_vm.h"

#include "asset/asset_reference.h"
#include "asset/asset_service.h"
#include "core/errors.h"

#include "engine/assets/text_asset.h"
#include "engine/log.h"

#include <fmt/format.h>

namespace Corvane::LuaUtil {

namespace {

// Reads a named table from the assets and hands it out either as Lua string arrays or as typed
// JSON. Both loaders go through LoadLogged, which fetches the text, parses it and runs the
// loader's own conversion under one catch. A missing table gives an empty result silently, a
// broken one gives the same result after a logged error.
interop::State& Lua()
{
    interop::State* state = LuaVM::Default();
    if (state == nullptr)
        throw InvalidOperationException("The Lua environment does not exist yet.");
    return *state;
}

// The table's text; nullopt when the asset does not exist. The reference is given back before parsing.
std::optional<std::string> ReadTableText(const std::string& filename)
{
    Asset::AssetService& assets = Asset::AssetService::Require();
    // The asset service puts "Assets/Res/" before it.
    const std::string key = ConfigUtil::CONFIG_PATH_PREFIX + filename + ".tsv";
    if (!assets.Exist(key))
        return std::nullopt;
    const std::shared_ptr<Asset::AssetReference> reference = assets.LoadTextAsset(key);
    std::optional<std::string> text;
    // The text is copied out because the asset is not used after the reference is disposed.
    if (const engine::TextAsset* asset = reference->GetTextAsset())
        text = asset->GetText();
    // Stands before the throw so that the reference is also given back when the asset is not text.
    reference->Dispose();
    if (!text)
        throw FormatException("it is not a text asset");
    return text;
}

template <class F>
auto LoadLogged(const std::string& filename, F&& convert) -> std::optional<decltype(convert(ConfigTable{}))>
{
    try {
        const std::optional<std::string> text = ReadTableText(filename);
        if (!text)
            return std::nullopt;
        // The conversion runs inside the try, so a bad cell or a missing Lua environment is logged
        // as well.
        return convert(ParseConfigTable(*text));
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("The configuration table {0} cannot be read: {1}", filename, e.what()));
        return std::nullopt;
    }
}

} // namespace

interop::Table ConfigUtil::LoadConfigFile(const std::string& filename)
{
    return LoadLogged(filename, [](const ConfigTable& table) {
               interop::Table result = Lua().NewTable();
               result.Set("keys", ConvertStringArrayToLua(table.keys));
               result.Set("types", ConvertStringArrayToLua(table.types));
               const interop::Table rows = result.CreateTable("rows");
               // Lua arrays start at 1, so rows[0] is stored under 1. Row lengths are not checked
               // on this path.
               for (std::size_t n = 0; n < table.rows.size(); ++n)
                   rows.Set(static_cast<lua_Integer>(n + 1), ConvertStringArrayToLua(table.rows[n]));
               return result;
           })
        .value_or(interop::Table());
}

std::optional<nlohmann::ordered_json> ConfigUtil::LoadConfigToJson(const std::string& filename)
{
    return LoadLogged(filename, [](const ConfigTable& table) { return ConfigTableToJson(table); });
}

// An empty vector gives an empty table, not nil. Called directly, it lets the exception from Lua()
// through to the caller.
interop::Table ConfigUtil::ConvertStringArrayToLua(const std::vector<std::string>& values)
{
    interop::Table array = Lua().NewTable();
    for (std::size_t i = 0; i < values.size(); ++i)
        array.Set(static_cast<lua_Integer>(i + 1), values[i]);
    return array;
}

} // namespace Corvane::LuaUtil
