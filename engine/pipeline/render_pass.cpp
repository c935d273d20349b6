// Render passes: only the virtual destructor lives here.
#include "engine/pipeline/render_pass.h"

namespace engine {

ScriptableRenderPass::~ScriptableRenderPass() = default;

} // namespace engine
