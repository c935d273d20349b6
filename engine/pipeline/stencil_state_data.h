// The pipeline's stencil settings record as features store it: an override switch, the reference, the compare
// function and the pass, fail and depth-fail operations.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/render/render_state.h"

namespace engine {

struct StencilStateData {
    bool overrideStencilState = false;
    int stencilReference = 0;
    CompareFunction stencilCompareFunction = CompareFunction::Always;
    StencilOp passOperation = StencilOp::Keep;
    StencilOp failOperation = StencilOp::Keep;
    StencilOp zFailOperation = StencilOp::Keep;

    // "overrideStencilState", "stencilReference", "stencilCompareFunction", "passOperation", "failOperation",
    // "zFailOperation" (enumerations by number).
    static void Reflect(FieldList<StencilStateData>& fields)
    {
        fields.Add("overrideStencilState", &StencilStateData::overrideStencilState)
            .Add("stencilReference", &StencilStateData::stencilReference)
            .Add("stencilCompareFunction", &StencilStateData::stencilCompareFunction)
            .Add("passOperation", &StencilStateData::passOperation)
            .Add("failOperation", &StencilStateData::failOperation)
            .Add("zFailOperation", &StencilStateData::zFailOperation);
    }
};

} // namespace engine
