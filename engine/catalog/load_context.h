// Internal to engine/catalog: what a loader is given, the file of one operation and its document's local ids.
#pragma once

#include "engine/catalog/catalog_operation.h"
#include "engine/documents/field_traits.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine::detail {

class LoadContext final : public DocumentContext {
public:
    LoadContext(CatalogOperation& operation, std::string path);

    const std::string& Key() const override { return m_operation.Key(); }
    Object* FindLocal(std::int64_t id) const override;
    Object* LoadDependencyByGuid(const std::string& guid, const AssetType& type) override;
    Object* LoadDependencyByKey(const std::string& key, const AssetType& type) override;

    void AddLocal(std::int64_t id, Object* object) override;

    const AssetType& RequestedType() const { return m_operation.Type(); }
    // The file name without folder and extension: the default name of what it holds.
    std::string Stem() const;
    // Throw std::runtime_error naming the key when the file cannot be read or does not parse.
    std::string ReadText() const;
    nlohmann::json ReadJson() const;

    template <typename T>
    T* Own(std::unique_ptr<T> object)
    {
        T* owned = object.get();
        m_operation.Own(std::move(object));
        return owned;
    }

private:
    Object* KeepLoaded(CatalogHandle handle, const std::string& what, const AssetType& type);

    CatalogOperation& m_operation;
    std::string m_path;
    std::unordered_map<std::int64_t, Object*> m_locals;
};

} // namespace engine::detail
