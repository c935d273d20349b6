// The passes of shaders, by shader name: each pass has a light-mode tag that draws of renderers select by. A shader
// never registered has one pass with the default unlit tag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ShaderPasses {
public:
    // The pipeline's default tags, in the order draws of renderers use them when given none.
    static constexpr std::string_view FORWARD_TAG = "ForwardLit";
    static constexpr std::string_view LEGACY_FORWARD_TAG = "LegacyForward";
    static constexpr std::string_view DEFAULT_UNLIT_TAG = "DefaultUnlit";

    // Replaces the shader's passes, one light-mode tag per pass in pass order.
    static void Register(std::string_view shaderName, std::vector<std::string> tags);
    // "Standard/Lit" (ForwardLit, ShadowCaster, DepthOnly), "Standard/Unlit" and "UI/Default" (DefaultUnlit) are
    // there from the start.
    static std::vector<std::string> Tags(std::string_view shaderName);
    static int PassCount(std::string_view shaderName) { return static_cast<int>(Tags(shaderName).size()); }
};

} // namespace engine
