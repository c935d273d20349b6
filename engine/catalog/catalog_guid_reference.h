// CatalogGuidReference: a serialisable reference to one catalogue asset by GUID, holding at most one load of it.
#pragma once

#include "engine/catalog/catalog.h"
#include "engine/documents/field_traits.h"

#include <nlohmann/json.hpp>

#include <string>

namespace engine {

// A copy carries the GUID only, never the operation; destroying a reference releases the operation it holds.
class CatalogGuidReference {
public:
    CatalogGuidReference() = default;
    explicit CatalogGuidReference(std::string guid) : m_guid(std::move(guid)) {}
    CatalogGuidReference(const CatalogGuidReference& other) : m_guid(other.m_guid) {}
    CatalogGuidReference& operator=(const CatalogGuidReference& other);
    CatalogGuidReference(CatalogGuidReference&& other) noexcept;
    CatalogGuidReference& operator=(CatalogGuidReference&& other) noexcept;
    ~CatalogGuidReference();

    const std::string& AssetGUID() const { return m_guid; }
    // The GUID is not empty and the catalogue's manifest knows it.
    bool RuntimeKeyIsValid() const;

    // Loads the asset by GUID and keeps the operation (and the reference the load took) until ReleaseAsset. While it
    // holds a valid operation, an error is logged and that operation's handle is returned, with no new reference.
    template <typename T>
    CatalogHandle LoadAssetAsync()
    {
        return LoadAssetAsync(AssetType::Of<T>());
    }
    CatalogHandle LoadAssetAsync(const AssetType& type);

    // For reading: the reference on it belongs to this object and is given back only by ReleaseAsset or the
    // destructor. A load whose reference someone else gives back uses Catalog::LoadAssetByGuidAsync(AssetGUID()).
    const CatalogHandle& OperationHandle() const { return m_operation; }
    // Holds a valid operation.
    bool IsValid() const { return m_operation.IsValid(); }
    // The loaded asset, or null.
    Object* Asset() const { return m_operation.Result(); }

    // Releases the operation's reference and forgets the operation; a warning when there is none.
    void ReleaseAsset();

    friend bool operator==(const CatalogGuidReference& a, const CatalogGuidReference& b) { return a.m_guid == b.m_guid; }

private:
    std::string m_guid;
    CatalogHandle m_operation;
};

// Documents carry it as {"guid": "..."}, a bare GUID string, or null (no GUID).
template <>
struct FieldTraits<CatalogGuidReference> {
    static void Read(const nlohmann::json& value, CatalogGuidReference& out, DocumentContext& context);
};

} // namespace engine
