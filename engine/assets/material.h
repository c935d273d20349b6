// Material and Shader: a shader name with typed properties (float, int, colour, texture), tags and a render queue.
#pragma once

#include "engine/assets/texture.h"
#include "engine/math.h"
#include "engine/object.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Shader final : public Object {
public:
    explicit Shader(std::string name = {});
    ~Shader() override;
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

    const std::string& GetShaderName() const { return m_shaderName; }
    void SetShaderName(std::string name) { m_shaderName = std::move(name); }

    // -1 means the shader's queue.
    int GetRenderQueue() const { return m_renderQueue < 0 ? DEFAULT_RENDER_QUEUE : m_renderQueue; }
    int GetRawRenderQueue() const { return m_renderQueue; }
    void SetRenderQueue(int queue) { m_renderQueue = queue; }

    bool GetEnableInstancing() const { return m_enableInstancing; }
    void SetEnableInstancing(bool enable) { m_enableInstancing = enable; }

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
    // Names of every property set, of any type, sorted.
    std::vector<std::string> GetPropertyNames() const;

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
};

} // namespace engine
