// Registration of the asset layer's component types, and of the core's that models carry, with the engine, so
// documents can name them.
#pragma once

namespace Corvane::Asset {

// Repeated calls do nothing.
void RegisterAssetComponentTypes();

} // namespace Corvane::Asset
