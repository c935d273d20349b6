// Lua registration of engine objects: userdata holding weak handles, so using a destroyed one raises an error.
#include "engine_lua/engine_lifetime.h"
#include "engine_lua/engine_types_lua.h"

#include "engine/assets/animation_assets.h"
#include "engine/assets/audio_clip.h"
#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/assets/sprite.h"
#include "engine/assets/text_asset.h"
#include "engine/assets/texture.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace Corvane {

void RegisterEngineObjects(interop::State& lua)
{
    using engine::Component;
    using engine::GameObject;
    using engine::Object;
    using engine::Transform;
    using engine::Vector3;

    interop::Class<Object>(lua, "Engine.Object", "anything the engine can destroy")
        .Property("name", &Object::GetName, &Object::SetName, "obj.name")
        .Method("GetInstanceID", &Object::GetInstanceID, "obj:GetInstanceID(): never reused")
        .Static("Destroy", &Object::Destroy, "Engine.Object.Destroy(obj): at the end of the frame")
        .Static("IsAlive",
                [](const interop::Value& value) {
                    try {
                        const Object* object = value.As<Object*>();
                        return object != nullptr && !object->IsDestroyed();
                    } catch (const std::exception&) {
                        return false; // destroyed, or no engine object at all
                    }
                },
                "Engine.Object.IsAlive(obj): false for nil, a destroyed object or anything else")
        .MetaMethod("__eq", [](const Object& a, const Object& b) { return &a == &b; }, "a == b: the same object");

    interop::Class<GameObject, Object>(lua, "Engine.GameObject", "an object of the scene graph")
        .Static("Create", [](std::string name) { return GameObject::Create(std::move(name)); },
                "Engine.GameObject.Create(name): a new root object")
        .Property("transform", &GameObject::GetTransform, "go.transform (read-only)")
        .Property("activeSelf", &GameObject::IsActiveSelf, "go.activeSelf (read-only)")
        .Property("activeInHierarchy", &GameObject::IsActiveInHierarchy, "go.activeInHierarchy (read-only)")
        .Property("layer", &GameObject::GetLayer, &GameObject::SetLayer, "go.layer")
        .Method("SetActive", &GameObject::SetActive, "go:SetActive(active)");

    interop::Class<Component, Object>(lua, "Engine.Component", "a part of an engine object")
        .Property("gameObject", &Component::GetGameObject, "c.gameObject (read-only)")
        .Property("transform", &Component::GetTransform, "c.transform (read-only)");

    interop::Class<Transform, Component>(lua, "Engine.Transform", "position, rotation, scale and children")
        .Property("parent", &Transform::GetParent, "t.parent (read-only; see SetParent)")
        .Method("SetParent", [](Transform& t, Transform* parent) { t.SetParent(parent); },
                "t:SetParent(parent): keeps the world position")
        .Method("SetParent", [](Transform& t, Transform* parent, bool stays) { t.SetParent(parent, stays); },
                "t:SetParent(parent, worldPositionStays)")
        .Property("childCount", [](const Transform& t) { return static_cast<lua_Integer>(t.GetChildCount()); },
                  "t.childCount (read-only)")
        .Method("GetChild", [](const Transform& t, lua_Integer index) {
                    return index < 0 ? nullptr : t.GetChild(static_cast<std::size_t>(index));
                }, "t:GetChild(index): from 0; nil outside")
        .Method("Find", [](const Transform& t, std::string_view path) { return t.Find(path); },
                "t:Find('a/b'): a descendant by path, or nil")
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling, "t:SetAsLastSibling()")
        .Property("localPosition", &Transform::GetLocalPosition, &Transform::SetLocalPosition, "t.localPosition")
        .Property("position", &Transform::GetPosition, &Transform::SetPosition, "t.position (world)")
        .Property("localScale", &Transform::GetLocalScale, &Transform::SetLocalScale, "t.localScale")
        .Property("localEulerAngles", &Transform::GetLocalEulerAngles, &Transform::SetLocalEulerAngles,
                  "t.localEulerAngles (degrees)")
        .Property("localRotation", &Transform::GetLocalRotation, &Transform::SetLocalRotation, "t.localRotation");

    interop::Class<engine::Scene, Object>(lua, "Engine.Scene", "a loaded scene of the engine")
        .Property("rootCount", [](const engine::Scene& scene) { return static_cast<lua_Integer>(scene.GetRootCount()); },
                  "scene.rootCount (read-only)")
        .Property("isLoaded", &engine::Scene::IsLoaded, "scene.isLoaded (read-only)");

    interop::Class<engine::TextAsset, Object>(lua, "Engine.TextAsset", "the contents of a text file")
        .Property("text", &engine::TextAsset::GetText, "asset.text (read-only)");
    interop::Class<engine::Sprite, Object>(lua, "Engine.Sprite", "a rectangle of a texture");
    // The other assets an asset reference hands out; Lua passes them on to the host as they are.
    interop::Class<engine::Shader, Object>(lua, "Engine.Shader", "a shader");
    interop::Class<engine::Material, Object>(lua, "Engine.Material", "a shader with its properties");
    interop::Class<engine::Texture, Object>(lua, "Engine.Texture", "an image on the graphics device");
    interop::Class<engine::Texture2D, engine::Texture>(lua, "Engine.Texture2D", "a 2D texture");
    interop::Class<engine::Texture3D, engine::Texture>(lua, "Engine.Texture3D", "a 3D texture");
    interop::Class<engine::Mesh, Object>(lua, "Engine.Mesh", "a mesh");
    interop::Class<engine::AudioClip, Object>(lua, "Engine.AudioClip", "a sound");
    interop::Class<engine::AnimationClip, Object>(lua, "Engine.AnimationClip", "an animation");
}

} // namespace Corvane
