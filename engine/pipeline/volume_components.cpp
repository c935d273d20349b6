// The pipeline's volume components and their serialised fields.
#include "engine/pipeline/volume_components.h"

namespace engine {

// Each component lists its fields under the names that documents and FindField use, after
// including the base class's list, without which the "active" flag would be missing.
Bloom::Bloom() = default;

Bloom::~Bloom() = default;

void Bloom::Reflect(FieldList<Bloom>& fields)
{
    // FindField reports dirtTexture as Null while it is empty, and dirtIntensityScale as Other
    // because it is a plain float.
    fields.Include<VolumeComponent>()
        .Add("threshold", &Bloom::threshold)
        .Add("intensity", &Bloom::intensity)
        .Add("scatter", &Bloom::scatter)
        .Add("tint", &Bloom::tint)
        .Add("highQualityFiltering", &Bloom::highQualityFiltering)
        .Add("maxIterations", &Bloom::maxIterations)
        .Add("dirtTexture", &Bloom::dirtTexture)
        .Add("dirtIntensityScale", &Bloom::dirtIntensityScale);
}

Vignette::Vignette() = default;

Vignette::~Vignette() = default;

void Vignette::Reflect(FieldList<Vignette>& fields)
{
    // Values read from documents pass through SetValue, so a smoothness of 0 is stored as 0.01.
    fields.Include<VolumeComponent>()
        .Add("color", &Vignette::color)
        .Add("center", &Vignette::center)
        .Add("intensity", &Vignette::intensity)
        .Add("smoothness", &Vignette::smoothness)
        .Add("rounded", &Vignette::rounded);
}

ColorAdjust::ColorAdjust() = default;

ColorAdjust::~ColorAdjust() = default;

void ColorAdjust::Reflect(FieldList<ColorAdjust>& fields)
{
    // Contrast is held to its bounds, so 150 becomes 100, while postExposure and toneSteps take
    // values as given.
    fields.Include<VolumeComponent>()
        .Add("postExposure", &ColorAdjust::postExposure)
        .Add("contrast", &ColorAdjust::contrast)
        .Add("colorFilter", &ColorAdjust::colorFilter)
        .Add("channelMix", &ColorAdjust::channelMix)
        .Add("lift", &ColorAdjust::lift)
        .Add("toneSteps", &ColorAdjust::toneSteps);
}

} // namespace engine
