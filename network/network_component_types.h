// Registration of the networking components with the engine, so documents can name them.
#pragma once

namespace Corvane::Network {

// Repeated calls do nothing.
void RegisterNetworkComponentTypes();

} // namespace Corvane::Network
