// Lua registration of the engine's drawing types: boxes, cameras, volumes, and what the last frame drew.
#include "engine_lua/engine_lifetime.h"
#include "engine_lua/engine_types_lua.h"

#include "engine/math.h"
#include "engine/pipeline/renderer_data.h"
#include "engine/pipeline/renderer_feature.h"
#include "engine/pipeline/volume.h"
#include "engine/render/camera.h"
#include "engine/render/draw_record.h"

#include <fmt/format.h>

#include <string>

namespace Corvane {

// Gives Lua the drawing side of the engine in three forms: copied values for the 4D vector and the
// box, object classes for cameras, volumes and renderer settings, and plain functions that read
// the record of the last rendered frame. The object classes build on Engine.Object,
// Engine.Component and the behaviour class, which are registered outside this function. A script
// gets from renderer data to a feature by name and can then switch it, while the draw counts let
// it see what a frame issued.
void RegisterEngineRender(interop::State& lua)
{
    using engine::Bounds;
    using engine::Camera;
    using engine::Vector3;
    using engine::Vector4;

    // There is no factory without arguments and no arithmetic here, unlike the 3D vector: a script
    // gives all four components and combines them one by one.
    interop::ValueClass<Vector4>(lua, "Engine.Vector4", "a 4D vector of floats, copied wherever it goes")
        .Factory([](float x, float y, float z, float w) { return Vector4(x, y, z, w); },
                 "Engine.Vector4(x, y, z, w): the vector (x, y, z, w)")
        .Property("x", &Vector4::x, "v.x: the first component")
        .Property("y", &Vector4::y, "v.y: the second component")
        .Property("z", &Vector4::z, "v.z: the third component")
        .Property("w", &Vector4::w, "v.w: the fourth component")
        .MetaMethod("__eq", [](const Vector4& a, const Vector4& b) { return a == b; },
                    "a == b: true when every component is exactly equal; false for anything but a vector")
        .MetaMethod("__tostring",
                    [](const Vector4& v) { return fmt::format("({0}, {1}, {2}, {3})", v.x, v.y, v.z, v.w); },
                    "tostring(v): \"(x, y, z, w)\"");

    // Centre and extents are the stored fields; size, min and max are computed from them. The box
    // of centre (0, 1, 0) and size (2, 4, 6) has the extents (1, 2, 3), min (-1, -1, -3) and max
    // (1, 3, 3), and it contains its own corner (1, 3, 3). The centre is read as a copy, so
    // b.center.x = 5 does not move the box; assign a whole vector to b.center.
    interop::ValueClass<Bounds>(lua, "Engine.Bounds", "an axis-aligned box: a centre and half sizes, copied")
        .Factory([](const Vector3& center, const Vector3& size) { return Bounds(center, size); },
                 "Engine.Bounds(center, size): the box of that centre and size (twice its extents)")
        .Property("center", &Bounds::center, "b.center: its centre, an Engine.Vector3")
        .Property("extents", &Bounds::extents, "b.extents: half its size, an Engine.Vector3")
        .Property("size", &Bounds::Size, "b.size: twice the extents")
        .Property("min", &Bounds::Min, "b.min: the corner of the least coordinates")
        .Property("max", &Bounds::Max, "b.max: the corner of the greatest coordinates")
        .Method("Contains", &Bounds::Contains, "inside = b:Contains(point): true for a point inside or on a face")
        .MetaMethod("__eq", [](const Bounds& a, const Bounds& b) { return a == b; },
                    "a == b: true for the same centre and extents; false for anything but a box")
        .MetaMethod("__tostring",
                    [](const Bounds& b) {
                        // This prints the extents, not the size that the factory takes. Building a
                        // box from the printed numbers without doubling the second triple would
                        // give one half as large in each direction.
                        return fmt::format("Center: ({0}, {1}, {2}), Extents: ({3}, {4}, {5})", b.center.x, b.center.y,
                                           b.center.z, b.extents.x, b.extents.y, b.extents.z);
                    },
                    "tostring(b): \"Center: (x, y, z), Extents: (x, y, z)\"");

    // Reopened: the UI registration made it; these are its rendering members.
    interop::Class<Camera, engine::Behaviour>(lua, "Engine.Camera", "a point of view that UI and the scene are seen from")
        .StaticProperty("main", [] { return Camera::Main(); },
                        "Engine.Camera.main: the first live camera marked main; nil when there is none")
        .Property("depth", &Camera::GetDepth, &Camera::SetDepth,
                  "camera.depth: cameras render in increasing depth")
        .Property("cullingMask", &Camera::GetCullingMask, &Camera::SetCullingMask,
                  "camera.cullingMask: bit n set to see objects of layer n");

    // No members of its own are added, so a script uses a volume through what Engine.Component and
    // Engine.Object offer, such as its game object and name.
    interop::Class<engine::Volume, engine::Component>(lua, "Engine.Volume",
                                                      "a post-processing volume with its profile of components");
    // The base is Object and not Component, so a profile has no gameObject or transform.
    interop::Class<engine::VolumeProfile, engine::Object>(lua, "Engine.VolumeProfile",
                                                          "an ordered list of post-processing volume components");

    // The flag can be read and written, so a script that turns a feature off for a while should
    // store the old value and put that back rather than assume it was true.
    interop::Class<engine::RendererFeature, engine::Object>(lua, "Engine.RendererFeature",
                                                            "a feature of a renderer of the render pipeline")
        .Property("isActive", &engine::RendererFeature::IsActive, &engine::RendererFeature::SetActive,
                  "feature.isActive: an inactive feature adds no passes");
    // When two features share a name, the later one cannot be reached by this lookup. The result
    // may be nil, so test it before using isActive.
    interop::Class<engine::RendererData, engine::Object>(lua, "Engine.RendererData",
                                                         "the settings of one renderer of the render pipeline")
        .Method("FindFeature",
                [](const engine::RendererData& data, const std::string& name) { return data.FindFeature(name); },
                "feature = data:FindFeature(name): its first feature of that name; nil when it has none");

    // Each function asks for the last record by itself, so counts belong together only if no frame
    // was rendered between the calls; comparing Frame() before and after shows that. It also tells
    // a frame without draws from no frame at all, as DrawCount() is 0 in the first case while
    // Frame() has moved on. The casts turn the engine's counts into Lua's signed integer type.
    interop::Namespace(lua, "Engine.DrawRecord")
        .Function("DrawCount", [] { return static_cast<lua_Integer>(engine::DrawRecorder::Last().draws.size()); },
                  "n = Engine.DrawRecord.DrawCount(): the mesh draws the last rendered frame issued")
        .Function("InstancedDrawCount",
                  [] { return static_cast<lua_Integer>(engine::DrawRecorder::Last().CountDraws(engine::DrawKind::Instanced)); },
                  "n = Engine.DrawRecord.InstancedDrawCount(): how many of them were instanced draws")
        .Function("InstanceCount", [] { return static_cast<lua_Integer>(engine::DrawRecorder::Last().CountInstances()); },
                  "n = Engine.DrawRecord.InstanceCount(): the instances those draws drew, all together")
        .Function("Frame", [] { return static_cast<lua_Integer>(engine::DrawRecorder::Last().frame); },
                  "n = Engine.DrawRecord.Frame(): the frame count of that frame; 0 before any frame rendered");
}

} // namespace Corvane
