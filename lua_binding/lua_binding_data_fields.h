// LuaBinding's editor data in documents: a polymorphic array of binding-data entries, each keeping its kind.
#pragma once

#include "lua_binding/lua_binding_data.h"

#include "engine/documents/field_traits.h"

#include <memory>

// An entry: {"kind": "LuaBindingIntegerData", "fieldName": "hp", "fieldType": "int", "data": 3}. The kinds are
// LuaBindingBooleanData, LuaBindingIntegerData, LuaBindingNumberData, LuaBindingStringData (data: the value),
// LuaBindingObjectData (data: null or {"ref": id} / {"guid": ...}), LuaBindingObjectArrayData (data: an array of
// those) and LuaBindingAssetReferenceData (data: {"guid": ...}, a GUID string or null).
template <>
struct engine::FieldTraits<std::unique_ptr<Corvane::LuaBindingData::LuaBindingDataBase>> {
    using Entry = std::unique_ptr<Corvane::LuaBindingData::LuaBindingDataBase>;

    static void Read(const nlohmann::json& value, Entry& out, DocumentContext& context);
    static void Copy(const Entry& from, Entry& to) { to = from ? from->Clone() : nullptr; }
    static void Remap(Entry& value, const ObjectRemap& remap)
    {
        if (value)
            value->RemapData(remap);
    }
};
