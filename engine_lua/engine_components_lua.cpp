// Lua registration of the engine's UI and render components, and of the run-time component lookups of game objects
// and components.
#include "engine_lua/engine_lifetime.h"
#include "engine_lua/engine_types_lua.h"
#include "engine_lua/lua_component_type.h"

#include "engine/assets/material.h"
#include "engine/assets/sprite.h"
#include "engine/behaviour.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/rect_transform.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

namespace Corvane {

namespace {

using EngineLua::LuaComponentType;
using engine::Component;
using engine::GameObject;

// A lookup through the hierarchy with the include-inactive flag, as a method of Self (off when left out).
template <class Self, class Result>
auto Searching(GameObject* (*objectOf)(Self&),
               Result (GameObject::*search)(const GameObject::ComponentTest&, bool) const)
{
    // The returned lambda holds copies of two plain pointers, so it stays valid after this call.
    // The parameter type of `search` picks the GameObject overload that takes a test and a flag,
    // and Result follows from it: one component or a vector of them.
    return [objectOf, search](Self& on, const LuaComponentType& type, std::optional<bool> includeInactive) {
        // The receiver is first mapped to its game object, then searched with a test built from
        // the type argument. go:GetComponentInChildren("Image") runs with false and passes over
        // inactive subtrees; only an explicit true includes them.
        return (objectOf(on)->*search)(type.Test(), includeInactive.value_or(false));
    };
}

// One list of lookups for both classes: `objectOf` gives the game object searched, `self` names the receiver in
// the docs ("go", "c").
template <class Self>
void AddLookups(interop::Class<Self, engine::Object>&& registration, GameObject* (*objectOf)(Self&),
                const std::string& self)
{
    using Many = std::vector<Component*>;
    // The text arrives as a parameter, so its format cannot be checked at compile time and needs
    // fmt::runtime. Each {0} becomes the receiver's name, "go" or "c"; a literal brace in a doc
    // text would have to be doubled.
    const auto doc = [&self](const char* text) { return fmt::format(fmt::runtime(text), self); };
    // GetComponent and GetComponents look at the one object only and have no flag, so they are
    // written out; the four hierarchy lookups share Searching. The lambdas capture objectOf by
    // value, as they outlive this call.
    registration
        .Method("GetComponent",
                [objectOf](Self& on, const LuaComponentType& type) { return objectOf(on)->GetComponent(type.Test()); },
                doc("{0}:GetComponent(type): the first component of the type on the object, or nil; type is a class "
                    "table (Engine.Image) or a registered type name (\"Image\"); a bad type is an error"))
        .Method("GetComponents",
                [objectOf](Self& on, const LuaComponentType& type) { return objectOf(on)->GetComponents(type.Test()); },
                doc("{0}:GetComponents(type): an array of the object's components of the type"))
        .Method("GetComponentInChildren", Searching<Self, Component*>(objectOf, &GameObject::GetComponentInChildren),
                doc("{0}:GetComponentInChildren(type[, includeInactive]): the first in the object and its descendants, "
                    "depth first; without includeInactive, inactive subtrees are skipped; nil when none"))
        .Method("GetComponentsInChildren", Searching<Self, Many>(objectOf, &GameObject::GetComponentsInChildren),
                doc("{0}:GetComponentsInChildren(type[, includeInactive]): an array, in the same order"))
        .Method("GetComponentInParent", Searching<Self, Component*>(objectOf, &GameObject::GetComponentInParent),
                doc("{0}:GetComponentInParent(type[, includeInactive]): the first in the object and its parents, "
                    "nearest first; without includeInactive, inactive objects are skipped; nil when none"))
        .Method("GetComponentsInParent", Searching<Self, Many>(objectOf, &GameObject::GetComponentsInParent),
                doc("{0}:GetComponentsInParent(type[, includeInactive]): an array, in the same order"));
}

// Gives GameObject and Component the same six lookups, so a script can search from whichever it
// holds.
void RegisterLookups(interop::State& lua)
{
    // A game object is searched itself, so objectOf just returns its address. Self is spelled out
    // because a lambda converts to a function pointer only when that parameter's type need not be
    // deduced from it.
    AddLookups<GameObject>(interop::Class<GameObject, engine::Object>(lua, "Engine.GameObject"),
                           [](GameObject& go) { return &go; }, "go");
    // Opens the same class a second time, since AddLookups consumed the first registration and
    // returns nothing. AddComponent is kept out of the shared list because components do not offer
    // it. Create runs before AddComponent is entered, so a component is made even when the object
    // turns out to be destroyed and the result is nil.
    interop::Class<GameObject, engine::Object>(lua, "Engine.GameObject")
        .Method("AddComponent",
                [](GameObject& go, const LuaComponentType& type) { return go.AddComponent(type.Create()); },
                "c = go:AddComponent(type): a new component of the type (class table or registered name), awake at "
                "once on an active object; nil on a destroyed object; an error for a type that cannot be made");
    // A component's lookups start from its game object, so they cover its siblings and the
    // component itself: c:GetComponents("Image") on an Image includes c.
    AddLookups<Component>(interop::Class<Component, engine::Object>(lua, "Engine.Component"),
                          [](Component& c) { return c.GetGameObject(); }, "c");
}

// Goes from base to derived: Graphic names Behaviour as its base and Image names Graphic, so
// `enabled` and `color` are registered once, on the class that owns them.
void RegisterUiComponents(interop::State& lua)
{
    // The two differ when the object is inactive: `enabled` keeps the component's own switch and
    // stays true, while isActiveAndEnabled turns false. A script that asks whether callbacks run
    // now needs the second.
    interop::Class<engine::Behaviour, Component>(lua, "Engine.Behaviour", "a component that can be switched off")
        .Property("enabled", &engine::Behaviour::IsEnabled, &engine::Behaviour::SetEnabled, "b.enabled: whether its callbacks run (Update and the rest) while its object is active")
        .Property("isActiveAndEnabled", &engine::Behaviour::IsActiveAndEnabled,
                  "b.isActiveAndEnabled (read-only): enabled on an object active in the hierarchy");

    using engine::RectTransform;
    // sizeDelta is the full size only when both anchors coincide. With anchors at 0 and 1 across a
    // parent 200 pixels wide, the span is already 200, so a sizeDelta.x of -20 gives a width of
    // 180 and 0 fills the parent.
    interop::Class<RectTransform, engine::Transform>(lua, "Engine.RectTransform", "the transform of a UI object")
        .Property("anchorMin", &RectTransform::GetAnchorMin, &RectTransform::SetAnchorMin, "rt.anchorMin: the lower-left anchor, a Vector2 in fractions of the parent's rectangle")
        .Property("anchorMax", &RectTransform::GetAnchorMax, &RectTransform::SetAnchorMax, "rt.anchorMax: the upper-right anchor, a Vector2 in fractions of the parent's rectangle")
        .Property("pivot", &RectTransform::GetPivot, &RectTransform::SetPivot, "rt.pivot: the point it rotates and scales about, a Vector2 in fractions of its own rectangle")
        .Property("sizeDelta", &RectTransform::GetSizeDelta, &RectTransform::SetSizeDelta, "rt.sizeDelta: its size beyond the anchors' span, a Vector2 in pixels")
        .Property("anchoredPosition", &RectTransform::GetAnchoredPosition, &RectTransform::SetAnchoredPosition,
                  "rt.anchoredPosition (Vector2): from the anchors' reference point");

    using engine::Graphic;
    // Nil means different things for the two kinds of material: here it selects the default UI
    // material, while a Renderer's sharedMaterial of nil is no material at all.
    interop::Class<Graphic, engine::Behaviour>(lua, "Engine.Graphic", "a drawable UI element")
        .Property("color", &Graphic::GetColor, &Graphic::SetColor, "g.color: the Color it is tinted with")
        .Property("material", &Graphic::GetMaterial, &Graphic::SetMaterial, "g.material: nil is the default UI material")
        .Property("raycastTarget", &Graphic::IsRaycastTarget, &Graphic::SetRaycastTarget, "g.raycastTarget: whether pointer events can hit it");

    using engine::Image;
    // Without preserveAspect the sprite's shape follows the rectangle; with it, a sprite twice as
    // wide as high stays so in a square one.
    interop::Class<Image, Graphic>(lua, "Engine.Image", "a UI graphic that shows a sprite")
        .Property("sprite", &Image::GetSprite, &Image::SetSprite, "image.sprite: nil shows none")
        .Property("preserveAspect", &Image::GetPreserveAspect, &Image::SetPreserveAspect, "image.preserveAspect: whether the sprite keeps its aspect ratio inside the rectangle");
}

void RegisterRenderComponents(interop::State& lua)
{
    using engine::Renderer;
    // Renderer derives from Component and not from Behaviour, so it brings an `enabled` of its own
    // and has no isActiveAndEnabled. Its switch governs drawing, not callbacks.
    interop::Class<Renderer, Component>(lua, "Engine.Renderer", "a component that draws")
        .Property("enabled", &Renderer::IsEnabled, &Renderer::SetEnabled, "r.enabled: whether it is drawn")
        .Property("sharedMaterial", &Renderer::GetSharedMaterial, &Renderer::SetSharedMaterial, "r.sharedMaterial: the Material it draws with, shared with other renderers; nil for none");

    using engine::SpriteRenderer;
    // The tint belongs to this one renderer. A change to the material from sharedMaterial shows on
    // every renderer that shares it, so `color` is the way to tint a single sprite.
    interop::Class<SpriteRenderer, Renderer>(lua, "Engine.SpriteRenderer", "a sprite in the world")
        .Property("sprite", &SpriteRenderer::GetSprite, &SpriteRenderer::SetSprite, "r.sprite: nil shows none")
        .Property("color", &SpriteRenderer::GetColor, &SpriteRenderer::SetColor, "r.color: the Color the sprite is tinted with");

    using engine::TrailRenderer;
    // Switching `emitting` off leaves the points already laid down, which go as their time runs
    // out: with a time of 2, the last one is gone 2 s later. Clear drops them at once but does not
    // stop new ones.
    interop::Class<TrailRenderer, Renderer>(lua, "Engine.TrailRenderer", "a trail behind a moving object")
        .Property("emitting", &TrailRenderer::IsEmitting, &TrailRenderer::SetEmitting, "trail.emitting: whether it adds new trail points as it moves")
        .Property("time", &TrailRenderer::GetTime, &TrailRenderer::SetTime, "trail.time: seconds a trail point lives")
        .Method("Clear", &TrailRenderer::Clear, "trail:Clear(): removes every trail point");

    using engine::ParticleSystem;
    // withChildren defaults to true, unlike includeInactive in the lookups, so a plain call acts
    // on the whole effect. Stop and Clear do separate halves: after Stop with five particles left,
    // isPlaying is false but isStopped too, until the last one dies. To make an effect vanish at
    // once, call Stop and then Clear; Clear alone lets an emitting system make new particles.
    interop::Class<ParticleSystem, Component>(lua, "Engine.ParticleSystem", "an emitter of particles")
        .Method("Play", [](ParticleSystem& ps, std::optional<bool> withChildren) { ps.Play(withChildren.value_or(true)); },
                "ps:Play([withChildren]): starts emitting, with the descendants' systems unless withChildren is false")
        .Method("Stop", [](ParticleSystem& ps, std::optional<bool> withChildren) { ps.Stop(withChildren.value_or(true)); },
                "ps:Stop([withChildren]): stops emitting; live particles finish")
        .Method("Clear", [](ParticleSystem& ps, std::optional<bool> withChildren) { ps.Clear(withChildren.value_or(true)); },
                "ps:Clear([withChildren]): removes the live particles")
        .Method("IsAlive", [](const ParticleSystem& ps, std::optional<bool> withChildren) {
                    // By default a descendant that still has particles keeps this true, which
                    // suits waiting for a whole effect to end; false asks about this system alone.
                    return ps.IsAlive(withChildren.value_or(true));
                },
                "ps:IsAlive([withChildren]): emitting or with live particles")
        .Property("isPlaying", &ParticleSystem::IsPlaying, "ps.isPlaying (read-only): whether it has been played and not stopped")
        .Property("isEmitting", &ParticleSystem::IsEmitting, "ps.isEmitting (read-only): whether it makes new particles")
        .Property("isStopped", &ParticleSystem::IsStopped, "ps.isStopped (read-only): not emitting, no live particle")
        .Property("particleCount", &ParticleSystem::GetParticleCount, "ps.particleCount (read-only): the number of live particles")
        .Property("duration", &ParticleSystem::GetDuration, &ParticleSystem::SetDuration, "ps.duration: seconds")
        .Property("loop", &ParticleSystem::IsLooping, &ParticleSystem::SetLooping, "ps.loop: whether it starts again when its duration ends");
}

} // namespace

// The lookups come first because they register Engine.Component, which Behaviour, Renderer and
// ParticleSystem then name as their base. A new component class belongs after the registration of
// its own base.
void RegisterEngineComponents(interop::State& lua)
{
    RegisterLookups(lua);
    RegisterUiComponents(lua);
    RegisterRenderComponents(lua);
}

} // namespace Corvane
