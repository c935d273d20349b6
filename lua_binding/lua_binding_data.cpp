// Editor-set values that a LuaBinding writes into its Lua instance: one entry per field, seven kinds.
#include "lua_binding/lua_binding_data.h"

#include "engine_lua/engine_lifetime.h"

#include "asset/asset_reference.h"
#include "core/errors.h"

#include "engine/log.h"

#include <fmt/format.h>

namespace Corvane::LuaBindingData {

// Writes configured values into a Lua instance for the kinds that need more than a plain Set: an
// object checked for life first, an array rebuilt as a Lua table, and an asset reference placed at
// a dotted path.
void LuaBindingObjectData::ApplyToLuaInstance(const interop::Table& instance)
{
    engine::Object* object = Data.Get();
    if (object == nullptr) {
        engine::Log::Warning("Field " + FieldName + " value is null!");
        return;
    }
    instance.Set(FieldName, object);
}

void LuaBindingObjectArrayData::ApplyToLuaInstance(const interop::Table& instance)
{
    const interop::Table array = instance.CreateTable(FieldName);
    // Lua counts from 1: Data[0] goes to index 1, and with a null Data[1] the third element still
    // lands at index 3.
    for (std::size_t i = 0; i < Data.size(); ++i)
        array.Set(static_cast<lua_Integer>(i + 1), EngineLua::AsHeld<engine::Object>{Data[i]});
}

void LuaBindingAssetReferenceData::ApplyToLuaInstance(const interop::Table& instance)
{
    // The last dot parts owner from key: "ui.icons.main" sets "main" in the table at "ui.icons",
    // while "icon" is set on the instance itself.
    const std::size_t dot = FieldName.rfind('.');
    interop::Table owner = instance;
    if (dot != std::string::npos) {
        owner = instance.GetPath<interop::Table>(std::string_view(FieldName).substr(0, dot));
        if (!owner)
            throw InvalidOperationException(
                fmt::format("The field path {0} needs the table {1} in the instance.", FieldName, FieldName.substr(0, dot)));
    }
    owner.Set(FieldName.substr(dot == std::string::npos ? 0 : dot + 1), Data);
}

void LuaBindingAssetReferenceData::Destroy()
{
    if (Data)
        Data->Dispose();
}

} // namespace Corvane::LuaBindingData
