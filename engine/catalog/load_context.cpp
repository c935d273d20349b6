// Loader context: reading the operation's file, local ids, and the assets a document names.
#include "engine/catalog/load_context.h"

#include "engine/catalog/catalog.h"
#include "engine/documents/scriptable_object.h"
#include "engine/documents/type_registry.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace engine::detail {

LoadContext::LoadContext(CatalogOperation& operation, std::string path)
    : m_operation(operation), m_path(std::move(path))
{
}

Object* LoadContext::FindLocal(std::int64_t id) const
{
    const auto found = m_locals.find(id);
    return found == m_locals.end() ? nullptr : found->second;
}

void LoadContext::AddLocal(std::int64_t id, Object* object)
{
    if (!m_locals.emplace(id, object).second)
        throw FieldError(fmt::format("the id {0} is used twice", id));
}

namespace {

// A data asset is one object whatever a reference asks it as, so every document that names it shares it (the event
// asset a clip carries is the one a receiver lists); the field checks the class it needs.
AssetType SharedAs(const AssetType& type)
{
    const bool dataAsset = type.Index() == std::type_index(typeid(ScriptableObject)) ||
                           ScriptableObjectTypes::Find(type.Index()) != nullptr;
    return dataAsset ? AssetType::Of<Object>() : type;
}

} // namespace

Object* LoadContext::LoadDependencyByGuid(const std::string& guid, const AssetType& type)
{
    return KeepLoaded(Catalog::LoadAssetByGuidAsync(guid, SharedAs(type)), "the asset with GUID " + guid, type);
}

Object* LoadContext::LoadDependencyByKey(const std::string& key, const AssetType& type)
{
    return KeepLoaded(Catalog::LoadAssetAsync(key, SharedAs(type)), "'" + key + "'", type);
}

Object* LoadContext::KeepLoaded(CatalogHandle handle, const std::string& what, const AssetType& type)
{
    handle.WaitForCompletion();
    Object* result = handle.Status() == CatalogStatus::Succeeded ? handle.Result() : nullptr;
    if (!result) {
        // Circular references never complete; released here they cannot stay queued either.
        if (handle.IsValid())
            handle.Release();
        throw FieldError(fmt::format("{0} does not load as {1}", what, type.Name()));
    }
    m_operation.KeepDependency(std::move(handle));
    return result;
}

std::string LoadContext::Stem() const { return std::filesystem::path(m_operation.Key()).stem().string(); }

std::string LoadContext::ReadText() const
{
    std::ifstream file(m_path, std::ios::binary);
    if (!file)
        throw std::runtime_error(fmt::format("The asset '{0}' cannot be read.", Key()));
    std::ostringstream contents;
    contents << file.rdbuf();
    if (file.bad())
        throw std::runtime_error(fmt::format("The asset '{0}' cannot be read.", Key()));
    return std::move(contents).str();
}

nlohmann::json LoadContext::ReadJson() const
{
    try {
        return nlohmann::json::parse(ReadText());
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(fmt::format("The asset '{0}' is not valid JSON: {1}", Key(), error.what()));
    }
}

} // namespace engine::detail
