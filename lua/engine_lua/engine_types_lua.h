// Registration of the engine types the host hands to Lua, under "Engine".
#pragma once

namespace luabind {
class State;
}

namespace Corvane {

// Engine.Vector2, Engine.Vector3, Engine.Quaternion, Engine.Color.
void RegisterEngineMath(luabind::State& lua);
// Engine.Object, Engine.GameObject, Engine.Component, Engine.Transform, Engine.Scene and the asset types (Engine.TextAsset,
// Engine.Sprite, Engine.Material, ...).
void RegisterEngineObjects(luabind::State& lua);
// Engine.Application, Engine.AsyncOperation, Engine.Screen, Engine.Time.
void RegisterEngineApplication(luabind::State& lua);

} // namespace Corvane
