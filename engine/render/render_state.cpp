// Stencil states set for both faces at once.
#include "engine/render/render_state.h"

namespace engine {

// Each setter writes one stencil setting to the front and back fields together, leaving the other
// settings alone. To make the faces differ, assign the fields directly, after any setter call for
// that setting.
void StencilState::SetCompareFunction(CompareFunction function)
{
    compareFunctionFront = function;
    compareFunctionBack = function;
}

void StencilState::SetPassOperation(StencilOp operation)
{
    passOperationFront = operation;
    passOperationBack = operation;
}

void StencilState::SetFailOperation(StencilOp operation)
{
    failOperationFront = operation;
    failOperationBack = operation;
}

void StencilState::SetZFailOperation(StencilOp operation)
{
    zFailOperationFront = operation;
    zFailOperationBack = operation;
}

} // namespace engine
