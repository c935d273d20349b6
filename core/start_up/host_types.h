// Everything of the host that the Lua program reaches: the registration of every script-facing class.
#pragma once

namespace interop {
class State;
}

namespace Corvane {

// Registers the host classes, the engine types they hand out and Engine.Application into the environment.
void RegisterHostTypes(interop::State& state);

} // namespace Corvane
