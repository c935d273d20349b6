// Registration of the engine types the host hands to Lua, under "Engine".
#pragma once

namespace interop {
class State;
}

namespace Corvane {

// Engine.Vector2, Engine.Vector3, Engine.Quaternion, Engine.Color.
void RegisterEngineMath(interop::State& lua);
// Engine.Object, Engine.GameObject, Engine.Component, Engine.Transform, Engine.Scene and the asset types (Engine.TextAsset,
// Engine.Sprite, Engine.Material, ...).
void RegisterEngineObjects(interop::State& lua);
// The UI and render components (Engine.Behaviour, Engine.RectTransform, Engine.Graphic, Engine.Image, Engine.Renderer,
// Engine.SpriteRenderer, Engine.TrailRenderer, Engine.ParticleSystem) and the component lookups of Engine.GameObject
// and Engine.Component (GetComponent(type), ..., AddComponent(type)). After RegisterEngineObjects.
void RegisterEngineComponents(interop::State& lua);
// Engine.Animator (parameters and states by hash or name, Engine.Animator.StringToHash) and its controllers. After
// RegisterEngineComponents.
void RegisterEngineAnimation(interop::State& lua);
// Engine.Application, Engine.AsyncOperation, Engine.Screen, Engine.Time.
void RegisterEngineApplication(interop::State& lua);
// Engine.PointerEventData, the UI controls, Engine.Camera, colliders and rigid bodies. After RegisterEngineComponents.
void RegisterEngineUi(interop::State& lua);
// Engine.Vector4, Engine.Bounds, Engine.Camera, Engine.Volume, Engine.RendererData, Engine.RendererFeature,
// Engine.DrawRecord (what the last frame drew).
void RegisterEngineRender(interop::State& lua);

} // namespace Corvane
