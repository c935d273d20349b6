// CatalogGuidReference: a GUID, and the one load of it that the reference holds.
#include "engine/catalog/catalog_guid_reference.h"

#include "engine/log.h"

#include <fmt/format.h>

namespace engine {

// Pairs a GUID with at most one catalogue handle and treats the reference its load took as its
// own, to be given back by ReleaseAsset, assignment or destruction. Copying a handle takes no
// reference, so a move leaves an empty handle behind; otherwise two objects would release the same
// reference. Each release is guarded by IsValid, because releasing a dead handle logs an error.
// Reading a field move-assigns a temporary, which also releases a load the target held.
CatalogGuidReference& CatalogGuidReference::operator=(const CatalogGuidReference& other)
{
    if (this != &other) {
        if (IsValid())
            m_operation.Release();
        m_operation = CatalogHandle();
        m_guid = other.m_guid;
    }
    return *this;
}

CatalogGuidReference::CatalogGuidReference(CatalogGuidReference&& other) noexcept
    : m_guid(std::move(other.m_guid)), m_operation(std::exchange(other.m_operation, CatalogHandle()))
{
}

CatalogGuidReference& CatalogGuidReference::operator=(CatalogGuidReference&& other) noexcept
{
    if (this != &other) {
        if (IsValid())
            m_operation.Release();
        m_guid = std::move(other.m_guid);
        m_operation = std::exchange(other.m_operation, CatalogHandle());
    }
    return *this;
}

CatalogGuidReference::~CatalogGuidReference()
{
    if (IsValid())
        m_operation.Release();
}

bool CatalogGuidReference::RuntimeKeyIsValid() const
{
    return !m_guid.empty() && Catalog::KeyForGuid(m_guid).has_value();
}

CatalogHandle CatalogGuidReference::LoadAssetAsync(const AssetType& type)
{
    // A failed load is still valid until released, so it too is returned here, whatever `type` is
    // asked; only ReleaseAsset makes room for another try.
    if (IsValid()) {
        Log::Error(fmt::format("The reference to '{0}' already holds a load of it; that one is returned.", m_guid));
        return m_operation;
    }
    m_operation = Catalog::LoadAssetByGuidAsync(m_guid, type);
    return m_operation;
}

void CatalogGuidReference::ReleaseAsset()
{
    if (!IsValid()) {
        Log::Warning(fmt::format("The reference to '{0}' holds no load to release.", m_guid));
        // The handle may still name an operation whose last reference was released through a copy.
        m_operation = CatalogHandle();
        return;
    }
    m_operation.Release();
    m_operation = CatalogHandle();
}

void FieldTraits<CatalogGuidReference>::Read(const nlohmann::json& value, CatalogGuidReference& out,
                                             DocumentContext&)
{
    if (value.is_null()) {
        out = CatalogGuidReference();
        return;
    }
    if (value.is_string()) {
        out = CatalogGuidReference(value.get<std::string>());
        return;
    }
    // Anything but an object takes end(), so 42 and {} reach the same error, while {"guid": null}
    // gives an empty GUID.
    const auto guid = value.is_object() ? value.find("guid") : value.end();
    if (guid == value.end() || !(guid->is_string() || guid->is_null()))
        detail::ThrowFieldError("{\"guid\": \"...\"}, a GUID string or null", value);
    out = CatalogGuidReference(guid->is_null() ? std::string() : guid->get<std::string>());
}

} // namespace engine
