// Registration of the asset layer's component and data-asset types with the engine, so documents can name them.
#pragma once

namespace Corvane::Asset {

// Repeated calls do nothing.
void RegisterAssetTypes();

} // namespace Corvane::Asset
