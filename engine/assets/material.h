// Material and Shader: a shader name with typed properties (float, int, colour, texture), tags and a render queue.
#pragma once

#include "engine/assets/texture.h"
#include "engine/math.h"
#include "engine/object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Shader final : public Object {
public:
    explicit Shader(std::string name = {});
    ~Shader() override;

    // A number for a property name, the same for the whole run; any thread.
    static int PropertyToID(std::string_view name);
    // The name behind an id; empty for an id never handed out.
    static std::string PropertyName(int id);
};

// What a material was at one moment: the draw record keeps one per draw, so later changes do not rewrite history.
struct MaterialSnapshot {
    std::int64_t instanceId = 0;
    std::string name;
    std::string shaderName;
    int renderQueue = 0;
    bool enableInstancing = false;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, int, std::less<>> ints;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, std::int64_t, std::less<>> textures; // instance ids; 0 for a texture gone
    std::map<std::string, std::string, std::less<>> tags;

    float GetFloat(std::string_view property) const;
    int GetInt(std::string_view property) const;
    Color GetColor(std::string_view property) const;
    std::string GetTag(std::string_view tag) const;
};

class Material final : public Object {
public:
    // The queue a material has when none is set: that of its shader (here always 2000, opaque geometry).
    static constexpr int DEFAULT_RENDER_QUEUE = 2000;

    explicit Material(std::string shaderName = {});
    // A copy with every property, tag and setting of `source`, under the same name.
    Material(const Material& source);
    Material& operator=(const Material&) = delete;
    ~Material() override;

    void SetName(std::string name) override
    {
        Object::SetName(std::move(name));
        ++m_version;
    }

    const std::string& GetShaderName() const { return m_shaderName; }
    void SetShaderName(std::string name)
    {
        m_shaderName = std::move(name);
        ++m_version;
    }

    // -1 means the shader's queue.
    int GetRenderQueue() const { return m_renderQueue < 0 ? DEFAULT_RENDER_QUEUE : m_renderQueue; }
    int GetRawRenderQueue() const { return m_renderQueue; }
    void SetRenderQueue(int queue)
    {
        m_renderQueue = queue;
        ++m_version;
    }

    bool GetEnableInstancing() const { return m_enableInstancing; }
    void SetEnableInstancing(bool enable)
    {
        m_enableInstancing = enable;
        ++m_version;
    }

    // A property that was never set reads 0, 0, transparent black or null.
    bool HasProperty(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    int GetInt(std::string_view name) const;
    void SetInt(std::string_view name, int value);
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, const Color& value);
    Texture* GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, Texture* texture);
    // The same by property id (Shader::PropertyToID).
    float GetFloat(int id) const { return GetFloat(Shader::PropertyName(id)); }
    void SetFloat(int id, float value) { SetFloat(Shader::PropertyName(id), value); }
    int GetInt(int id) const { return GetInt(Shader::PropertyName(id)); }
    void SetInt(int id, int value) { SetInt(Shader::PropertyName(id), value); }
    Color GetColor(int id) const { return GetColor(Shader::PropertyName(id)); }
    void SetColor(int id, const Color& value) { SetColor(Shader::PropertyName(id), value); }
    // Vectors share the colour table: both are four floats.
    void SetVector(std::string_view name, const Vector4& value) { SetColor(name, Color(value)); }
    Vector4 GetVector(std::string_view name) const { return Vector4(GetColor(name)); }
    // Names of every property set, of any type, sorted.
    std::vector<std::string> GetPropertyNames() const;

    // The material as it is now; the same snapshot until the material changes. Main thread.
    std::shared_ptr<const MaterialSnapshot> Snapshot() const;

    // Override tags ("RenderType" ...): the value set, else `defaultValue`.
    std::string GetTag(std::string_view tag, std::string_view defaultValue = {}) const;
    void SetOverrideTag(std::string_view tag, std::string_view value);

private:
    template <typename V>
    using PropertyMap = std::map<std::string, V, std::less<>>;

    std::string m_shaderName;
    int m_renderQueue = -1;
    bool m_enableInstancing = false;
    PropertyMap<float> m_floats;
    PropertyMap<int> m_ints;
    PropertyMap<Color> m_colors;
    PropertyMap<Ref<Texture>> m_textures;
    PropertyMap<std::string> m_tags;
    // Raised by every change; the snapshot is remade when it differs from the one it was made at.
    std::uint64_t m_version = 0;
    mutable std::uint64_t m_snapshotVersion = 0;
    mutable std::shared_ptr<const MaterialSnapshot> m_snapshot;
};

} // namespace engine
