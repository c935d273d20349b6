// Typed parameters of volume components: an override flag and a value. Derived kinds (clamped, minimum) constrain
// the value and still count as parameters of their base value type.
#pragma once

#include "engine/assets/texture.h"
#include "engine/documents/field_traits.h"
#include "engine/documents/field_list.h"
#include "engine/math.h"
#include "engine/object.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <concepts>
#include <memory>
#include <typeindex>
#include <utility>

namespace engine {

class VolumeParameterBase {
public:
    virtual ~VolumeParameterBase() = default;

    bool overrideState = false;

    // The type of the value: float for every float kind, Ref<Texture> for textures.
    virtual std::type_index ValueType() const = 0;
};

template <typename T>
class VolumeParameter : public VolumeParameterBase {
public:
    using ValueType_t = T;

    VolumeParameter() = default;
    // Derived kinds constrain their initial value themselves: their bounds are not set yet here.
    explicit VolumeParameter(T initial, bool overridden = false) : m_value(std::move(initial))
    {
        overrideState = overridden;
    }

    const T& GetValue() const { return m_value; }
    // The value as this kind allows it (a clamped kind clamps).
    void SetValue(const T& value) { m_value = Constrain(value); }
    // Sets the override flag and the value.
    void Override(const T& value)
    {
        overrideState = true;
        SetValue(value);
    }

    std::type_index ValueType() const final { return std::type_index(typeid(T)); }

protected:
    virtual T Constrain(const T& value) const { return value; }

private:
    T m_value{};
};

using FloatParameter = VolumeParameter<float>;
using IntParameter = VolumeParameter<int>;
using BoolParameter = VolumeParameter<bool>;
using Vector2Parameter = VolumeParameter<Vector2>;
using Vector3Parameter = VolumeParameter<Vector3>;
using Vector4Parameter = VolumeParameter<Vector4>;
using ColorParameter = VolumeParameter<Color>;
using TextureParameter = VolumeParameter<Ref<Texture>>;

// A value kept within [min, max].
template <typename T>
class ClampedParameter final : public VolumeParameter<T> {
public:
    ClampedParameter(T initial, T min, T max) : VolumeParameter<T>(std::clamp(initial, min, max)), m_min(min), m_max(max)
    {
    }
    T GetMin() const { return m_min; }
    T GetMax() const { return m_max; }

protected:
    T Constrain(const T& value) const override { return std::clamp(value, m_min, m_max); }

private:
    T m_min;
    T m_max;
};

using ClampedFloatParameter = ClampedParameter<float>;
using ClampedIntParameter = ClampedParameter<int>;

// A value kept at or above min.
class MinFloatParameter final : public VolumeParameter<float> {
public:
    MinFloatParameter(float initial, float min) : VolumeParameter(std::max(initial, min)), m_min(min) {}
    float GetMin() const { return m_min; }

protected:
    float Constrain(const float& value) const override { return std::max(value, m_min); }

private:
    float m_min;
};

// What a field found by name holds, as the volume lookup sees it.
struct VolumeFieldValue {
    enum class Kind { Parameter, Null, Other };
    Kind kind = Kind::Other;
    VolumeParameterBase* parameter = nullptr;
};

// A parameter member (P) or an optional one (std::unique_ptr<P>, empty until set) of any kind above; anything else
// is Other.
VolumeFieldValue AsVolumeParameter(const FieldAddress& field);

// Documents: {"overrideState": b, "value": v}, or the value alone, which overrides.
template <typename P>
    requires std::derived_from<P, VolumeParameterBase>
struct FieldTraits<P> {
    static void Read(const nlohmann::json& value, P& out, DocumentContext& context)
    {
        using T = typename P::ValueType_t;
        T read = out.GetValue();
        if (value.is_object() && (value.contains("value") || value.contains("overrideState"))) {
            if (const auto state = value.find("overrideState"); state != value.end())
                FieldTraits<bool>::Read(*state, out.overrideState, context);
            if (const auto inner = value.find("value"); inner != value.end())
                FieldTraits<T>::Read(*inner, read, context);
        } else {
            FieldTraits<T>::Read(value, read, context);
            out.overrideState = true;
        }
        out.SetValue(read);
    }
};

template <typename P>
    requires std::derived_from<P, VolumeParameterBase> && std::default_initializable<P>
struct FieldTraits<std::unique_ptr<P>> {
    static void Read(const nlohmann::json& value, std::unique_ptr<P>& out, DocumentContext& context)
    {
        if (value.is_null()) {
            out.reset();
            return;
        }
        auto made = std::make_unique<P>();
        FieldTraits<P>::Read(value, *made, context);
        out = std::move(made);
    }
    static void Copy(const std::unique_ptr<P>& from, std::unique_ptr<P>& to)
    {
        to = from ? std::make_unique<P>(*from) : nullptr;
    }
};

} // namespace engine
