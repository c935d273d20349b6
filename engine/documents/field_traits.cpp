// Readers of the value types that documents write as arrays of numbers.
#include "engine/documents/field_traits.h"

#include <array>

namespace engine {

namespace detail {

void ThrowFieldError(std::string_view expected, const nlohmann::json& value)
{
    std::string found = value.dump();
    if (found.size() > 60)
        found = found.substr(0, 57) + "...";
    throw FieldError("expected " + std::string(expected) + ", found " + found);
}

} // namespace detail

namespace {

// Reads between `min` and `max` numbers of an array into `out`; the rest keep their values.
template <std::size_t N>
void ReadNumbers(const nlohmann::json& value, std::size_t min, std::array<float, N>& out, std::string_view expected)
{
    if (!value.is_array() || value.size() < min || value.size() > N)
        detail::ThrowFieldError(expected, value);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number())
            detail::ThrowFieldError(expected, value);
        out[i] = value[i].get<float>();
    }
}

} // namespace

void FieldTraits<Vector2>::Read(const nlohmann::json& value, Vector2& out, DocumentContext&)
{
    std::array<float, 2> n{};
    ReadNumbers(value, 2, n, "[x, y]");
    out = Vector2(n[0], n[1]);
}

void FieldTraits<Vector3>::Read(const nlohmann::json& value, Vector3& out, DocumentContext&)
{
    std::array<float, 3> n{};
    ReadNumbers(value, 3, n, "[x, y, z]");
    out = Vector3(n[0], n[1], n[2]);
}

void FieldTraits<Vector4>::Read(const nlohmann::json& value, Vector4& out, DocumentContext&)
{
    std::array<float, 4> n{};
    ReadNumbers(value, 4, n, "[x, y, z, w]");
    out = Vector4(n[0], n[1], n[2], n[3]);
}

void FieldTraits<Quaternion>::Read(const nlohmann::json& value, Quaternion& out, DocumentContext&)
{
    std::array<float, 4> n{};
    ReadNumbers(value, 4, n, "[x, y, z, w]");
    out = Quaternion(n[0], n[1], n[2], n[3]);
}

void FieldTraits<Color>::Read(const nlohmann::json& value, Color& out, DocumentContext&)
{
    std::array<float, 4> n{0.0f, 0.0f, 0.0f, 1.0f};
    ReadNumbers(value, 3, n, "[r, g, b] or [r, g, b, a]");
    out = Color(n[0], n[1], n[2], n[3]);
}

void FieldTraits<Rect>::Read(const nlohmann::json& value, Rect& out, DocumentContext&)
{
    std::array<float, 4> n{};
    ReadNumbers(value, 4, n, "[x, y, width, height]");
    out = Rect(n[0], n[1], n[2], n[3]);
}

void FieldTraits<Bounds>::Read(const nlohmann::json& value, Bounds& out, DocumentContext& context)
{
    if (!value.is_object())
        detail::ThrowFieldError("{\"center\": [x, y, z], \"size\": [x, y, z]}", value);
    Vector3 center;
    Vector3 size;
    if (const auto it = value.find("center"); it != value.end())
        FieldTraits<Vector3>::Read(*it, center, context);
    if (const auto it = value.find("size"); it != value.end())
        FieldTraits<Vector3>::Read(*it, size, context);
    out = Bounds(center, size);
}

} // namespace engine
