// Materials: typed properties by name, override tags and the render queue.
#include "engine/assets/material.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace {

// The fallback's type is also the return type, so the value comes back as a copy that later
// changes to the map do not touch.
template <typename Map, typename V>
V ValueOr(const Map& map, std::string_view name, V fallback)
{
    const auto found = map.find(name);
    return found == map.end() ? fallback : found->second;
}

// Overwrites in place when the name is known, so the key string is built only for a new entry.
template <typename Map, typename V>
void Store(Map& map, std::string_view name, V value)
{
    if (const auto found = map.find(name); found != map.end())
        found->second = std::move(value);
    else
        map.emplace(std::string(name), std::move(value));
}

// The two tables are inverses: the id stored for a name is that name's index in names. Both change
// together under the lock.
struct PropertyIds {
    std::mutex lock;
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};

PropertyIds& GetPropertyIds()
{
    // Built on the first call, so it is ready even for static initialisers in other source files.
    static PropertyIds table;
    return table;
}

} // namespace

Shader::Shader(std::string name) : Object(std::move(name)) {}

Shader::~Shader() = default;

int Shader::PropertyToID(std::string_view name)
{
    PropertyIds& table = GetPropertyIds();
    std::lock_guard guard(table.lock);
    // The next id is the current count of names, and try_emplace leaves a known name's id alone:
    // two new names get 0 and 1, and asking for the first again gives 0. Nothing is ever removed,
    // so an id stays valid while the program runs.
    const auto [entry, added] = table.ids.try_emplace(std::string(name), static_cast<int>(table.names.size()));
    if (added)
        table.names.emplace_back(name);
    return entry->second;
}

std::string Shader::PropertyName(int id)
{
    PropertyIds& table = GetPropertyIds();
    std::lock_guard guard(table.lock);
    if (id < 0 || static_cast<std::size_t>(id) >= table.names.size())
        return {};
    // Returned as a copy made under the lock, since a later PropertyToID may reallocate the
    // vector.
    return table.names[static_cast<std::size_t>(id)];
}

float MaterialSnapshot::GetFloat(std::string_view property) const { return ValueOr(floats, property, 0.0f); }

int MaterialSnapshot::GetInt(std::string_view property) const { return ValueOr(ints, property, 0); }

Color MaterialSnapshot::GetColor(std::string_view property) const { return ValueOr(colors, property, Color::Clear()); }

std::string MaterialSnapshot::GetTag(std::string_view tag) const { return ValueOr(tags, tag, std::string()); }

Material::Material(std::string shaderName) : Object(std::string()), m_shaderName(std::move(shaderName)) {}

// The cached snapshot is left behind because it carries the source's instance id; the copy builds
// its own on demand. Textures are copied as references, so both materials use the same ones.
Material::Material(const Material& source)
    : Object(source.GetName()), m_shaderName(source.m_shaderName), m_renderQueue(source.m_renderQueue),
      m_enableInstancing(source.m_enableInstancing), m_floats(source.m_floats), m_ints(source.m_ints),
      m_colors(source.m_colors), m_textures(source.m_textures), m_tags(source.m_tags)
{
}

Material::~Material() = default;

bool Material::HasProperty(std::string_view name) const
{
    return m_floats.contains(name) || m_ints.contains(name) || m_colors.contains(name) || m_textures.contains(name);
}

float Material::GetFloat(std::string_view name) const { return ValueOr(m_floats, name, 0.0f); }

void Material::SetFloat(std::string_view name, float value)
{
    Store(m_floats, name, value);
    // Makes the cached snapshot stale, even when the value is unchanged. Any new setter for
    // something Snapshot copies has to do the same.
    ++m_version;
}

int Material::GetInt(std::string_view name) const { return ValueOr(m_ints, name, 0); }

void Material::SetInt(std::string_view name, int value)
{
    Store(m_ints, name, value);
    ++m_version;
}

Color Material::GetColor(std::string_view name) const { return ValueOr(m_colors, name, Color::Clear()); }

void Material::SetColor(std::string_view name, const Color& value)
{
    Store(m_colors, name, value);
    ++m_version;
}

Texture* Material::GetTexture(std::string_view name) const
{
    const auto found = m_textures.find(name);
    // Null both for a name never set and for one set to null; HasProperty tells them apart.
    return found == m_textures.end() ? nullptr : found->second.Get();
}

void Material::SetTexture(std::string_view name, Texture* texture)
{
    // A null texture is stored as an entry, not erased, so the property still exists and is still
    // listed.
    Store(m_textures, name, Ref<Texture>(texture));
    ++m_version;
}

std::vector<std::string> Material::GetPropertyNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_floats)
        names.push_back(entry.first);
    for (const auto& entry : m_ints)
        names.push_back(entry.first);
    for (const auto& entry : m_colors)
        names.push_back(entry.first);
    for (const auto& entry : m_textures)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    // One name may be in several maps, for instance as a float and a color. unique drops only
    // neighbouring duplicates, hence the sort before it.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string Material::GetTag(std::string_view tag, std::string_view defaultValue) const
{
    const auto found = m_tags.find(tag);
    // A tag set to an empty string counts as found and hides the default.
    return found == m_tags.end() ? std::string(defaultValue) : found->second;
}

void Material::SetOverrideTag(std::string_view tag, std::string_view value)
{
    Store(m_tags, tag, std::string(value));
    ++m_version;
}

// Returns the same shared object until a setter raises the version. With m_version at 3 the
// snapshot is stored as 4; one SetFloat makes m_version 4, the test then looks for 5, and a new
// snapshot is built.
std::shared_ptr<const MaterialSnapshot> Material::Snapshot() const
{
    // Version 0 is never a snapshot's, so the first call always makes one.
    if (m_snapshot && m_snapshotVersion == m_version + 1)
        return m_snapshot;
    auto snapshot = std::make_shared<MaterialSnapshot>();
    snapshot->instanceId = GetInstanceID();
    snapshot->name = GetName();
    snapshot->shaderName = m_shaderName;
    snapshot->renderQueue = GetRenderQueue();
    snapshot->enableInstancing = m_enableInstancing;
    snapshot->floats = m_floats;
    snapshot->ints = m_ints;
    snapshot->colors = m_colors;
    // Only instance ids go into the snapshot, so it keeps no texture alive; an entry with a null
    // texture becomes 0.
    for (const auto& [property, texture] : m_textures)
        snapshot->textures.emplace(property, texture ? texture->GetInstanceID() : 0);
    snapshot->tags = m_tags;
    // The old snapshot is replaced, never edited, so whoever still holds it keeps reading the
    // values it was made with.
    m_snapshot = std::move(snapshot);
    m_snapshotVersion = m_version + 1;
    return m_snapshot;
}

} // namespace engine
