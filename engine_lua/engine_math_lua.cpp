// Lua registration of the engine's value types: always copied into their own userdata.
#include "engine_lua/engine_types_lua.h"

#include "lua_interop/interop.h"

#include "engine/math.h"

#include <fmt/format.h>

namespace Corvane {

// Adds the two vectors, the rotation and the colour to the given Lua state. Each type is one
// chained registration that pairs a Lua name with a member pointer, a function or a captureless
// lambda, followed by its help text. Nothing is kept here between calls. Stored components are
// bound as data members and derived values such as the length as member functions, so a derived
// value is worked out when it is read.
void RegisterEngineMath(interop::State& lua)
{
    using engine::Color;
    using engine::Quaternion;
    using engine::Vector2;
    using engine::Vector3;

    // The operator lambdas name Vector2 in their result, so they return exactly that type whatever
    // the engine's operators yield: (1, 2) + (3, 4) comes back as a new vector (4, 6) and neither
    // operand changes. Components are floats while a standard Lua number is a double, so 0.1
    // stored in x reads back slightly different from Lua's 0.1.
    interop::ValueClass<Vector2>(lua, "Engine.Vector2", "a 2D vector of floats, copied wherever it goes")
        .Factory([](float x, float y) { return Vector2(x, y); }, "Engine.Vector2(x, y): the vector (x, y)")
        .Factory([] { return Vector2(); }, "Engine.Vector2(): the zero vector")
        .Property("x", &Vector2::x, "v.x: the first component")
        .Property("y", &Vector2::y, "v.y: the second component")
        .Property("magnitude", &Vector2::Magnitude, "v.magnitude: its length")
        .Static("Distance", &Vector2::Distance, "d = Engine.Vector2.Distance(a, b): the length of a - b")
        .MetaMethod("__eq", [](const Vector2& a, const Vector2& b) { return a == b; },
                    "a == b: true when every component is exactly equal; false for anything but a vector")
        .MetaMethod("__add", [](const Vector2& a, const Vector2& b) { return Vector2(a + b); }, "a + b: the sum")
        .MetaMethod("__sub", [](const Vector2& a, const Vector2& b) { return Vector2(a - b); }, "a - b: the difference")
        .MetaMethod("__tostring", [](const Vector2& v) { return fmt::format("({0}, {1})", v.x, v.y); },
                    "tostring(v): \"(x, y)\"");

    // Lua takes __mul from whichever operand has it but keeps the operands in their written order.
    // So v * 2 turns (1, 2, 3) into (2, 4, 6), while 2 * v reaches the same lambda with the number
    // where the vector belongs and raises. Lerp from (0, 0, 0) to (10, 0, 0) gives (2.5, 0, 0) at
    // t = 0.25, and the end point itself at t = 1.5.
    interop::ValueClass<Vector3>(lua, "Engine.Vector3", "a 3D vector of floats, copied wherever it goes")
        .Factory([](float x, float y, float z) { return Vector3(x, y, z); },
                 "Engine.Vector3(x, y, z): the vector (x, y, z)")
        .Factory([] { return Vector3(); }, "Engine.Vector3(): the zero vector")
        .Property("x", &Vector3::x, "v.x: the first component")
        .Property("y", &Vector3::y, "v.y: the second component")
        .Property("z", &Vector3::z, "v.z: the third component")
        .Property("magnitude", &Vector3::Magnitude, "v.magnitude: its length")
        .Property("normalized", &Vector3::Normalized,
                  "v.normalized: the vector of length 1 in its direction; zero stays zero")
        .Static("Distance", &Vector3::Distance, "d = Engine.Vector3.Distance(a, b): the length of a - b")
        .Static("Lerp", &Vector3::Lerp,
                "v = Engine.Vector3.Lerp(a, b, t): a + (b - a) * t, with t clamped to 0..1")
        .MetaMethod("__eq", [](const Vector3& a, const Vector3& b) { return a == b; },
                    "a == b: true when every component is exactly equal; false for anything but a vector")
        .MetaMethod("__add", [](const Vector3& a, const Vector3& b) { return Vector3(a + b); }, "a + b: the sum")
        .MetaMethod("__sub", [](const Vector3& a, const Vector3& b) { return Vector3(a - b); }, "a - b: the difference")
        .MetaMethod("__mul", [](const Vector3& v, float s) { return Vector3(v * s); },
                    "v * s: every component times the number s; s * v raises an error")
        .MetaMethod("__tostring", [](const Vector3& v) { return fmt::format("({0}, {1}, {2})", v.x, v.y, v.z); },
                    "tostring(v): \"(x, y, z)\"");

    // The cast picks the overload of Euler that takes three floats, because an overloaded name has
    // no single address to deduce a type from. The identity lambda makes a new value per read.
    // Angles read back lie in [0, 360), so a turn of -90 degrees about y cannot return as -90; the
    // same turn is written as 270.
    interop::ValueClass<Quaternion>(lua, "Engine.Quaternion", "a rotation, copied wherever it goes")
        .Static("Euler", static_cast<Quaternion (*)(float, float, float)>(&Quaternion::Euler),
                "q = Engine.Quaternion.Euler(x, y, z): the rotation by those degrees about z, then x, then y")
        .StaticProperty("identity", [] { return Quaternion::Identity(); }, "Engine.Quaternion.identity: no rotation")
        .Property("eulerAngles", &Quaternion::EulerAngles,
                  "q.eulerAngles: a Vector3 of degrees, each in [0, 360), that Euler turns back into q");

    // The three-number factory leaves alpha to the matching Color constructor. Both factories hand
    // their numbers on without a range check or a colour space conversion, so a channel of 2
    // arrives as 2, and a script holding gamma-encoded values must convert them first.
    interop::ValueClass<Color>(lua, "Engine.Color", "a linear RGBA colour, copied wherever it goes")
        .Factory([](float r, float g, float b, float a) { return Color(r, g, b, a); },
                 "Engine.Color(r, g, b, a): the colour of those channels, each 0..1 (not clamped)")
        .Factory([](float r, float g, float b) { return Color(r, g, b); }, "Engine.Color(r, g, b): opaque, a = 1")
        .Property("r", &Color::r, "c.r: red, 0..1")
        .Property("g", &Color::g, "c.g: green, 0..1")
        .Property("b", &Color::b, "c.b: blue, 0..1")
        .Property("a", &Color::a, "c.a: alpha (opacity), 0..1")
        .MetaMethod("__eq", [](const Color& a, const Color& b) { return a == b; },
                    "a == b: true when every channel is exactly equal; false for anything but a colour")
        .MetaMethod("__tostring",
                    [](const Color& c) { return fmt::format("RGBA({0}, {1}, {2}, {3})", c.r, c.g, c.b, c.a); },
                    "tostring(c): \"RGBA(r, g, b, a)\"");
}

} // namespace Corvane
