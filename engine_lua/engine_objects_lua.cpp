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

#include <vector>

namespace Corvane {

// Builds the Lua class tree of engine objects: game objects, components, scenes and assets derive
// from Engine.Object, and a base is registered before the classes that name it. The lifetime token
// declared in engine_lifetime.h lets the binding layer notice destruction, so these bodies mostly
// need no liveness test of their own. Lambdas stand in for member pointers where an index, an
// overload or an integer type must be adapted. Child and root indices count from 0, unlike Lua's
// own sequences.
void RegisterEngineObjects(interop::State& lua)
{
    using engine::Component;
    using engine::GameObject;
    using engine::Object;
    using engine::Transform;
    using engine::Vector3;

    // Equality compares addresses, so it does not depend on both sides being the same userdata.
    // IsAlive takes a raw interop::Value because an Object* parameter would raise for a destroyed
    // object before the body could answer. After Destroy it already returns false in the same
    // frame, although the teardown is still to come.
    interop::Class<Object>(lua, "Engine.Object",
                           "anything the engine can destroy; using one after it is destroyed raises an error")
        .Property("name", &Object::GetName, &Object::SetName,
                  "obj.name: its name; a component's is its game object's, so setting it renames the object")
        .Method("GetInstanceID", &Object::GetInstanceID,
                "id = obj:GetInstanceID(): an integer unique in the process, never reused")
        .Static("Destroy", &Object::Destroy,
                "Engine.Object.Destroy(obj): a game object or component is gone at once for lookups and Lua, its "
                "teardown runs at the end of the frame; nil does nothing, an object already destroyed raises")
        .Static("IsAlive",
                [](const interop::Value& value) {
                    // The conversion reports an unsuitable value by throwing. Without this block
                    // the function would raise in the very cases it has to answer with false.
                    try {
                        const Object* object = value.As<Object*>();
                        // The null test stands first because nil converts to a null pointer, on
                        // which IsDestroyed must not be called.
                        return object != nullptr && !object->IsDestroyed();
                    } catch (const std::exception&) {
                        return false; // destroyed, or no engine object at all
                    }
                },
                "alive = Engine.Object.IsAlive(obj): true for a live engine object; false for nil, a destroyed "
                "object or anything else")
        .MetaMethod("__eq", [](const Object& a, const Object& b) { return &a == &b; },
                    "a == b: true for the same object; false for another or a destroyed one");

    // The active flags have no setter, so SetActive is the way to change them here. If a parent is
    // deactivated, a child that was active keeps activeSelf true while its activeInHierarchy turns
    // false.
    interop::Class<GameObject, Object>(lua, "Engine.GameObject",
                                       "an object of the scene graph: a transform and components")
        .Static("Create", [](std::string name) { return GameObject::Create(std::move(name)); },
                "go = Engine.GameObject.Create(name): a new active root object of the active scene")
        .Property("transform", &GameObject::GetTransform, "go.transform: its Engine.Transform")
        .Property("activeSelf", &GameObject::IsActiveSelf, "go.activeSelf: its own active flag (see SetActive)")
        .Property("activeInHierarchy", &GameObject::IsActiveInHierarchy,
                  "go.activeInHierarchy: true when it and every ancestor are active")
        .Property("layer", &GameObject::GetLayer, &GameObject::SetLayer, "go.layer: its layer number")
        .Method("SetActive", &GameObject::SetActive,
                "go:SetActive(active): sets activeSelf; activeInHierarchy of it and its descendants follows");

    // Both links are read-only: a component cannot be moved to another game object through them.
    interop::Class<Component, Object>(lua, "Engine.Component", "a part of a game object, owned by it")
        .Property("gameObject", &Component::GetGameObject, "c.gameObject: the object it belongs to")
        .Property("transform", &Component::GetTransform, "c.transform: that object's transform");

    // The two SetParent entries share a name and differ by the third argument. With unrotated,
    // unscaled objects, a root at (12, 0, 0) put under a parent at (10, 0, 0) gets the local
    // position (2, 0, 0); with false it keeps (12, 0, 0) locally and lands at (22, 0, 0) in the
    // world. Vectors are handed out as copies, so t.localPosition.x = 5 leaves the object where it
    // is; assign a whole vector instead.
    interop::Class<Transform, Component>(lua, "Engine.Transform",
                                         "the position, rotation and scale of a game object, and its children")
        .Property("parent", &Transform::GetParent, "t.parent: the parent's transform, nil for a root (see SetParent)")
        .Method("SetParent", [](Transform& t, Transform* parent) { t.SetParent(parent); },
                "t:SetParent(parent): moves the object under parent (nil: to the roots) as its last child, keeping "
                "its world position, rotation and scale; a parent that is t, below t or destroyed, or an object of a "
                "loaded asset, is refused with an error logged")
        .Method("SetParent", [](Transform& t, Transform* parent, bool stays) { t.SetParent(parent, stays); },
                "t:SetParent(parent, worldPositionStays): the same; with false the local values are kept instead")
        .Property("childCount", [](const Transform& t) { return static_cast<lua_Integer>(t.GetChildCount()); },
                  "t.childCount: the number of direct children")
        .Method("GetChild", [](const Transform& t, lua_Integer index) {
                    // The sign is tested before the cast, since -1 as std::size_t would be a huge
                    // index and log an error. With three children, 0 to 2 give a child, 3 reaches
                    // GetChild and is logged, and -1 gives nil silently.
                    return index < 0 ? nullptr : t.GetChild(static_cast<std::size_t>(index));
                }, "child = t:GetChild(index): the direct child at index, from 0; nil outside 0..childCount-1 (an "
                   "index too large logs an error)")
        .Method("Find", [](const Transform& t, const std::string& path) { return t.Find(path); },
                "found = t:Find(path): the direct child of that name, or the descendant at a path of names "
                "('a/b'); nil when there is none")
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling,
                "t:SetAsLastSibling(): moves it to the end of its parent's children (or of the scene's roots)")
        .Property("localPosition", &Transform::GetLocalPosition, &Transform::SetLocalPosition,
                  "t.localPosition: an Engine.Vector3 relative to the parent")
        .Property("position", &Transform::GetPosition, &Transform::SetPosition,
                  "t.position: an Engine.Vector3 in the world")
        .Property("localScale", &Transform::GetLocalScale, &Transform::SetLocalScale,
                  "t.localScale: an Engine.Vector3 relative to the parent")
        .Property("localEulerAngles", &Transform::GetLocalEulerAngles, &Transform::SetLocalEulerAngles,
                  "t.localEulerAngles: the local rotation as an Engine.Vector3 of degrees")
        .Property("localRotation", &Transform::GetLocalRotation, &Transform::SetLocalRotation,
                  "t.localRotation: the rotation relative to the parent, an Engine.Quaternion");

    // The counts are cast because lua_Integer is signed and std::size_t is not.
    interop::Class<engine::Scene, Object>(lua, "Engine.Scene", "a loaded scene of the engine")
        .Property("rootCount", [](const engine::Scene& scene) { return static_cast<lua_Integer>(scene.GetRootCount()); },
                  "scene.rootCount: the number of its root objects")
        .Property("isLoaded", &engine::Scene::IsLoaded, "scene.isLoaded: false once it is unloaded")
        .Method("GetRootGameObject",
                [](const engine::Scene& scene, lua_Integer index) -> GameObject* {
                    // The list is fetched anew on each call, so a Lua loop over n roots fetches it
                    // n times, and an index may mean another object once roots are added, removed
                    // or reordered.
                    const std::vector<GameObject*> roots = scene.GetRootGameObjects();
                    // operator[] checks nothing, so both bounds are tested first. Unlike GetChild,
                    // an index that is too large gives nil without a log entry.
                    return index >= 0 && static_cast<std::size_t>(index) < roots.size()
                        ? roots[static_cast<std::size_t>(index)]
                        : nullptr;
                },
                "go = scene:GetRootGameObject(index): its root object at index, from 0; nil outside 0..rootCount-1");

    // Lua strings can hold any bytes, zeros included. A UTF-8 byte-order mark takes the first
    // three, so the text proper then starts at byte 4, and Lua's load would reject a script that
    // still carries the mark.
    interop::Class<engine::TextAsset, Object>(lua, "Engine.TextAsset", "the contents of a text file")
        .Property("text", &engine::TextAsset::GetText,
                  "asset.text: the file's bytes unchanged, a byte-order mark included");
    interop::Class<engine::Sprite, Object>(lua, "Engine.Sprite", "a rectangle of a texture");
    // The other assets an asset reference hands out; Lua passes them on to the host as they are.
    interop::Class<engine::Shader, Object>(lua, "Engine.Shader", "a shader");
    interop::Class<engine::Material, Object>(lua, "Engine.Material", "a shader with its properties");
    // Width and height are registered on this base so that 2D and 3D textures share them.
    interop::Class<engine::Texture, Object>(lua, "Engine.Texture", "an image on the graphics device")
        .Property("width", &engine::Texture::GetWidth, "texture.width: its width in pixels")
        .Property("height", &engine::Texture::GetHeight, "texture.height: its height in pixels");
    interop::Class<engine::Texture2D, engine::Texture>(lua, "Engine.Texture2D", "a 2D texture");
    interop::Class<engine::Texture3D, engine::Texture>(lua, "Engine.Texture3D", "a 3D texture");
    interop::Class<engine::Mesh, Object>(lua, "Engine.Mesh", "a mesh");
    // The values come from the C++ enumerators, so renumbering them needs no change here, but a
    // new enumerator has no Lua name until it is listed.
    interop::Namespace(lua, "Engine")
        .Enum("AudioType",
              {{"UNKNOWN", engine::AudioType::UNKNOWN},
               {"WAV", engine::AudioType::WAV},
               {"OGGVORBIS", engine::AudioType::OGGVORBIS},
               {"MPEG", engine::AudioType::MPEG}},
              "Engine.AudioType.WAV: the encoding of a sound's bytes; UNKNOWN takes any known one");
    // A zero here means unknown, not silence: test frequency before dividing by it. For a WAV of 2
    // seconds at 44100, length times frequency gives 88200 samples per channel.
    interop::Class<engine::AudioClip, Object>(lua, "Engine.AudioClip", "a sound")
        .Property("audioType", &engine::AudioClip::GetAudioType, "clip.audioType: its Engine.AudioType")
        .Property("length", &engine::AudioClip::GetLength,
                  "clip.length: its seconds, from a WAV header; 0 for other encodings")
        .Property("channels", &engine::AudioClip::GetChannels,
                  "clip.channels: its channel count, from a WAV header; 0 for other encodings")
        .Property("frequency", &engine::AudioClip::GetFrequency,
                  "clip.frequency: its samples per second, from a WAV header; 0 for other encodings");
    interop::Class<engine::AnimationClip, Object>(lua, "Engine.AnimationClip", "an animation");
}

} // namespace Corvane
