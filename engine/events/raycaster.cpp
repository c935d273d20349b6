// The raycaster base.
#include "engine/events/raycaster.h"

namespace engine {

Raycaster::Raycaster() = default;

Raycaster::~Raycaster() = default;

} // namespace engine
