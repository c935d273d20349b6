// Editor-set values that a LuaBinding writes into its Lua instance: one entry per field, seven kinds.
#pragma once

#include "lua_interop/handle.h"

#include "engine/object.h"

#include <memory>
#include <string>
#include <vector>

namespace Corvane::Asset {
class AssetReference;
}

namespace Corvane::LuaBindingData {

class LuaBindingDataBase {
public:
    virtual ~LuaBindingDataBase() = default;

    // Writes the value into the instance under FieldName.
    virtual void ApplyToLuaInstance(const interop::Table& instance) = 0;
    // Called when the binding is destroyed.
    virtual void Destroy() {}

    // The key in the instance (a dotted path for the asset kind only).
    std::string FieldName;
    // An editor label; nothing reads it at run time.
    std::string FieldType;
};

// instance[FieldName] = Data, as a plain key.
template <class T>
class LuaBindingValueData : public LuaBindingDataBase {
public:
    void ApplyToLuaInstance(const interop::Table& instance) override { instance.Set(FieldName, Data); }

    T Data{};
};

using LuaBindingBooleanData = LuaBindingValueData<bool>;
using LuaBindingIntegerData = LuaBindingValueData<int>;
using LuaBindingNumberData = LuaBindingValueData<double>;
using LuaBindingStringData = LuaBindingValueData<std::string>;

// Writes the object only while it is alive; otherwise warns and leaves the key as it was.
class LuaBindingObjectData : public LuaBindingDataBase {
public:
    void ApplyToLuaInstance(const interop::Table& instance) override;

    engine::Ref<engine::Object> Data;
};

// A fresh Lua array on every apply, the elements as they are: a null element leaves a hole at its index, a destroyed
// one is a userdata that raises "attempt to use a destroyed ..." when used.
class LuaBindingObjectArrayData : public LuaBindingDataBase {
public:
    void ApplyToLuaInstance(const interop::Table& instance) override;

    std::vector<engine::Ref<engine::Object>> Data;
};

// Writes the reference at the dotted path FieldName, whose intermediate tables must exist; disposes it at Destroy.
class LuaBindingAssetReferenceData : public LuaBindingDataBase {
public:
    void ApplyToLuaInstance(const interop::Table& instance) override;
    void Destroy() override;

    std::shared_ptr<Asset::AssetReference> Data;
};

} // namespace Corvane::LuaBindingData
