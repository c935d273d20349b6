// Render-state overrides for a draw of renderers: depth and stencil state, and which of them apply.
#pragma once

#include <cstdint>

namespace engine {

// The engine's compare functions, by value.
enum class CompareFunction { Disabled = 0, Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6,
                             GreaterEqual = 7, Always = 8 };

enum class StencilOp { Keep = 0, Zero = 1, Replace = 2, IncrementSaturate = 3, DecrementSaturate = 4, Invert = 5,
                       IncrementWrap = 6, DecrementWrap = 7 };

// Which parts of a RenderStateBlock override the shaders' own state; bits.
enum RenderStateMask : int { RENDER_STATE_NOTHING = 0, RENDER_STATE_BLEND = 1, RENDER_STATE_RASTER = 2,
                             RENDER_STATE_DEPTH = 4, RENDER_STATE_STENCIL = 8 };

// Clear flags of a camera or a clear command; bits.
enum ClearFlag : int { CLEAR_NONE = 0, CLEAR_COLOR = 1, CLEAR_DEPTH = 2, CLEAR_STENCIL = 4 };

struct DepthState {
    bool writeEnabled = true;
    CompareFunction compareFunction = CompareFunction::LessEqual;

    friend bool operator==(const DepthState&, const DepthState&) = default;
};

// Both faces are kept apart, as the engine does; the default is the state a shader has without stencil settings.
struct StencilState {
    bool enabled = true;
    std::uint8_t readMask = 255;
    std::uint8_t writeMask = 255;
    CompareFunction compareFunctionFront = CompareFunction::Always;
    StencilOp passOperationFront = StencilOp::Keep;
    StencilOp failOperationFront = StencilOp::Keep;
    StencilOp zFailOperationFront = StencilOp::Keep;
    CompareFunction compareFunctionBack = CompareFunction::Always;
    StencilOp passOperationBack = StencilOp::Keep;
    StencilOp failOperationBack = StencilOp::Keep;
    StencilOp zFailOperationBack = StencilOp::Keep;

    static StencilState Default() { return {}; }
    // The same compare function and operations for both faces.
    void SetCompareFunction(CompareFunction function);
    void SetPassOperation(StencilOp operation);
    void SetFailOperation(StencilOp operation);
    void SetZFailOperation(StencilOp operation);

    friend bool operator==(const StencilState&, const StencilState&) = default;
};

struct RenderStateBlock {
    int mask = RENDER_STATE_NOTHING;
    DepthState depthState;
    StencilState stencilState;
    int stencilReference = 0;

    explicit RenderStateBlock(int overrideMask = RENDER_STATE_NOTHING) : mask(overrideMask) {}

    friend bool operator==(const RenderStateBlock&, const RenderStateBlock&) = default;
};

} // namespace engine
