// Internal to engine/: the render step's own work, before the render callbacks.
#pragma once

namespace engine::detail {

// Hands the frame renderer to the frame loop; the first camera, draw or pipeline does it. Repeated calls do nothing.
void InstallFrameRenderer();

} // namespace engine::detail
