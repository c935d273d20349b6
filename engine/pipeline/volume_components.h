// The pipeline's own post-processing volume components. Their parameters are public fields, found by name.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/pipeline/volume.h"
#include "engine/pipeline/volume_parameter.h"

#include <memory>

namespace engine {

class Bloom final : public VolumeComponent {
public:
    Bloom();
    ~Bloom() override;

    MinFloatParameter threshold{0.9f, 0.0f};
    MinFloatParameter intensity{0.0f, 0.0f};
    ClampedFloatParameter scatter{0.7f, 0.0f, 1.0f};
    ColorParameter tint{Color::White()};
    BoolParameter highQualityFiltering{false};
    ClampedIntParameter maxIterations{6, 2, 8};
    // Absent until a document or code gives one.
    std::unique_ptr<TextureParameter> dirtTexture;
    // A plain setting, not a parameter.
    float dirtIntensityScale = 1.0f;

    // The parameters above by their names. Registered as "Bloom".
    static void Reflect(FieldList<Bloom>& fields);
};

class Vignette final : public VolumeComponent {
public:
    Vignette();
    ~Vignette() override;

    ColorParameter color{Color::Black()};
    Vector2Parameter center{Vector2(0.5f, 0.5f)};
    ClampedFloatParameter intensity{0.0f, 0.0f, 1.0f};
    ClampedFloatParameter smoothness{0.2f, 0.01f, 1.0f};
    BoolParameter rounded{false};

    // Registered as "Vignette".
    static void Reflect(FieldList<Vignette>& fields);
};

class ColorAdjust final : public VolumeComponent {
public:
    ColorAdjust();
    ~ColorAdjust() override;

    FloatParameter postExposure{0.0f};
    ClampedFloatParameter contrast{0.0f, -100.0f, 100.0f};
    ColorParameter colorFilter{Color::White()};
    Vector3Parameter channelMix{Vector3(1.0f, 1.0f, 1.0f)};
    Vector4Parameter lift{Vector4(1.0f, 1.0f, 1.0f, 0.0f)};
    IntParameter toneSteps{0};

    // Registered as "ColorAdjust".
    static void Reflect(FieldList<ColorAdjust>& fields);
};

} // namespace engine
