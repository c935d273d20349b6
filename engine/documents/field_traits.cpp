// Readers of the value types that documents write as arrays of numbers.
#include "engine/documents/field_traits.h"

#include <array>

namespace engine {

namespace detail {

namespace {

constexpr std::size_t MESSAGE_VALUE_LENGTH = 60;

void WriteStringPrefix(std::string_view text, std::string& out)
{
    // Cut before it is quoted; a sequence cut in two is written as a replacement character.
    const nlohmann::json cut = std::string(text.substr(0, MESSAGE_VALUE_LENGTH));
    out += cut.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The value as compact JSON text, given up once `out` is longer than the message takes. Each level of nesting
// writes a bracket before it descends, so the recursion is never deeper than that length, however deep the value.
void WritePrefix(const nlohmann::json& value, std::string& out)
{
    if (out.size() > MESSAGE_VALUE_LENGTH)
        return;
    if (value.is_string()) {
        WriteStringPrefix(value.get_ref<const std::string&>(), out);
    } else if (value.is_structured()) {
        out += value.is_array() ? '[' : '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() <= MESSAGE_VALUE_LENGTH; ++it) {
            if (!first)
                out += ',';
            first = false;
            if (value.is_object()) {
                WriteStringPrefix(it.key(), out);
                out += ':';
            }
            WritePrefix(it.value(), out);
        }
        out += value.is_array() ? ']' : '}';
    } else {
        out += value.dump();
    }
}

} // namespace

void ThrowFieldError(std::string_view expected, const nlohmann::json& value)
{
    std::string found;
    WritePrefix(value, found);
    if (found.size() > MESSAGE_VALUE_LENGTH)
        found = found.substr(0, MESSAGE_VALUE_LENGTH - 3) + "...";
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
        if (!detail::NumberFits<float>(value[i]))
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
