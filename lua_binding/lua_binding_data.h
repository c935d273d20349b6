// Editor-set values that a LuaBinding writes into its Lua instance: one entry per field, seven kinds.
#pragma once

#include "asset/asset_reference.h"

#include "lua_interop/handle.h"

#include "engine/documents/field_traits.h"
#include "engine/object.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Corvane::LuaBindingData {

class LuaBindingDataBase {
public:
    virtual ~LuaBindingDataBase() = default;

    // Writes the value into the instance under FieldName.
    virtual void ApplyToLuaInstance(const interop::Table& instance) = 0;
    // Called when the binding is destroyed.
    virtual void Destroy() {}

    // For the copy of an instantiated object: the same kind, name and value (a reference to the same asset,
    // holding nothing of its own).
    virtual std::unique_ptr<LuaBindingDataBase> Clone() const = 0;
    // Editor data: the entry's "data" member. Throws engine::FieldError.
    virtual void ReadData(const nlohmann::json& data, engine::DocumentContext& context) = 0;
    // Re-points objects of the original hierarchy to their clones.
    virtual void RemapData(const engine::ObjectRemap& remap) = 0;

    // The key in the instance (a dotted path for the asset kind only).
    std::string FieldName;
    // An editor label; nothing reads it at run time.
    std::string FieldType;
};

// One kind: its Data, read, copied and re-pointed as the engine's fields of that type are.
template <class Derived, class T>
class LuaBindingDataOf : public LuaBindingDataBase {
public:
    std::unique_ptr<LuaBindingDataBase> Clone() const override
    {
        auto copy = std::make_unique<Derived>();
        copy->FieldName = FieldName;
        copy->FieldType = FieldType;
        engine::CopyFieldValue(Data, copy->Data);
        return copy;
    }
    void ReadData(const nlohmann::json& data, engine::DocumentContext& context) override
    {
        engine::FieldTraits<T>::Read(data, Data, context);
    }
    void RemapData(const engine::ObjectRemap& remap) override { engine::RemapFieldValue(Data, remap); }

    T Data{};
};

// instance[FieldName] = Data, as a plain key.
template <class T>
class LuaBindingValueData final : public LuaBindingDataOf<LuaBindingValueData<T>, T> {
public:
    void ApplyToLuaInstance(const interop::Table& instance) override { instance.Set(this->FieldName, this->Data); }
};

using LuaBindingBooleanData = LuaBindingValueData<bool>;
using LuaBindingIntegerData = LuaBindingValueData<int>;
using LuaBindingNumberData = LuaBindingValueData<double>;
using LuaBindingStringData = LuaBindingValueData<std::string>;

// Writes the object only while it is alive; otherwise warns and leaves the key as it was.
class LuaBindingObjectData final : public LuaBindingDataOf<LuaBindingObjectData, engine::Ref<engine::Object>> {
public:
    void ApplyToLuaInstance(const interop::Table& instance) override;
};

// A fresh Lua array on every apply, the elements as they are: a null element leaves a hole at its index, a destroyed
// one is a userdata that raises "attempt to use a destroyed ..." when used.
class LuaBindingObjectArrayData final
    : public LuaBindingDataOf<LuaBindingObjectArrayData, std::vector<engine::Ref<engine::Object>>> {
public:
    void ApplyToLuaInstance(const interop::Table& instance) override;
};

// Writes the reference at the dotted path FieldName, whose intermediate tables must exist; disposes it at Destroy.
class LuaBindingAssetReferenceData final
    : public LuaBindingDataOf<LuaBindingAssetReferenceData, std::shared_ptr<Asset::AssetReference>> {
public:
    void ApplyToLuaInstance(const interop::Table& instance) override;
    void Destroy() override;
};

} // namespace Corvane::LuaBindingData
