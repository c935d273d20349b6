// Lua registration of the engine's value types: always copied into their own userdata.
#include "engine_lua/engine_types_lua.h"

#include "lua_interop/interop.h"

#include "engine/math.h"

#include <fmt/format.h>

namespace Corvane {

void RegisterEngineMath(interop::State& lua)
{
    using engine::Color;
    using engine::Quaternion;
    using engine::Vector2;
    using engine::Vector3;

    interop::ValueClass<Vector2>(lua, "Engine.Vector2", "a 2D vector")
        .Factory([](float x, float y) { return Vector2(x, y); }, "Engine.Vector2(x, y)")
        .Factory([] { return Vector2(); }, "Engine.Vector2(): zero")
        .Property("x", &Vector2::x, "v.x")
        .Property("y", &Vector2::y, "v.y")
        .Property("magnitude", &Vector2::Magnitude, "v.magnitude (read-only)")
        .Static("Distance", &Vector2::Distance, "Engine.Vector2.Distance(a, b)")
        .MetaMethod("__eq", [](const Vector2& a, const Vector2& b) { return a == b; }, "a == b")
        .MetaMethod("__add", [](const Vector2& a, const Vector2& b) { return Vector2(a + b); }, "a + b")
        .MetaMethod("__sub", [](const Vector2& a, const Vector2& b) { return Vector2(a - b); }, "a - b")
        .MetaMethod("__tostring", [](const Vector2& v) { return fmt::format("({0}, {1})", v.x, v.y); }, "tostring(v)");

    interop::ValueClass<Vector3>(lua, "Engine.Vector3", "a 3D vector")
        .Factory([](float x, float y, float z) { return Vector3(x, y, z); }, "Engine.Vector3(x, y, z)")
        .Factory([] { return Vector3(); }, "Engine.Vector3(): zero")
        .Property("x", &Vector3::x, "v.x")
        .Property("y", &Vector3::y, "v.y")
        .Property("z", &Vector3::z, "v.z")
        .Property("magnitude", &Vector3::Magnitude, "v.magnitude (read-only)")
        .Property("normalized", &Vector3::Normalized, "v.normalized (read-only; zero stays zero)")
        .Static("Distance", &Vector3::Distance, "Engine.Vector3.Distance(a, b)")
        .Static("Lerp", &Vector3::Lerp, "Engine.Vector3.Lerp(a, b, t): t clamped to 0..1")
        .MetaMethod("__eq", [](const Vector3& a, const Vector3& b) { return a == b; }, "a == b")
        .MetaMethod("__add", [](const Vector3& a, const Vector3& b) { return Vector3(a + b); }, "a + b")
        .MetaMethod("__sub", [](const Vector3& a, const Vector3& b) { return Vector3(a - b); }, "a - b")
        .MetaMethod("__mul", [](const Vector3& v, float s) { return Vector3(v * s); }, "v * number")
        .MetaMethod("__tostring", [](const Vector3& v) { return fmt::format("({0}, {1}, {2})", v.x, v.y, v.z); },
                    "tostring(v)");

    interop::ValueClass<Quaternion>(lua, "Engine.Quaternion", "a rotation")
        .Static("Euler", static_cast<Quaternion (*)(float, float, float)>(&Quaternion::Euler),
                "Engine.Quaternion.Euler(x, y, z): from angles in degrees")
        .StaticProperty("identity", [] { return Quaternion::Identity(); }, "Engine.Quaternion.identity")
        .Property("eulerAngles", &Quaternion::EulerAngles, "q.eulerAngles: the angles in degrees (read-only)");

    interop::ValueClass<Color>(lua, "Engine.Color", "a colour, channels 0..1")
        .Factory([](float r, float g, float b, float a) { return Color(r, g, b, a); }, "Engine.Color(r, g, b, a)")
        .Factory([](float r, float g, float b) { return Color(r, g, b); }, "Engine.Color(r, g, b): opaque")
        .Property("r", &Color::r, "c.r")
        .Property("g", &Color::g, "c.g")
        .Property("b", &Color::b, "c.b")
        .Property("a", &Color::a, "c.a")
        .MetaMethod("__eq", [](const Color& a, const Color& b) { return a == b; }, "a == b")
        .MetaMethod("__tostring",
                    [](const Color& c) { return fmt::format("RGBA({0}, {1}, {2}, {3})", c.r, c.g, c.b, c.a); },
                    "tostring(c)");
}

} // namespace Corvane
