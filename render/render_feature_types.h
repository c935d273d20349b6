// The render features that renderer settings documents name.
#pragma once

namespace Corvane::Render {

// "AdditionalUIRender", "BoxBlurRenderer". Repeated calls do nothing.
void RegisterRenderFeatureTypes();

} // namespace Corvane::Render
