// How a serialised field of each type is read from a document and re-pointed when a hierarchy is cloned.
#pragma once

#include "engine/documents/asset_type.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <type_traits>
#include <vector>

namespace engine {

// Thrown by a field reader for a value it cannot take; the load that reads it fails with the message logged.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a field reader may ask of the document it reads.
class DocumentContext {
public:
    virtual ~DocumentContext() = default;

    // The catalogue key of the document, for messages.
    virtual const std::string& Key() const = 0;
    // The game object or component with this "id" in the same document; null when there is none.
    virtual Object* FindLocal(std::int64_t id) const = 0;
    // An asset of another catalogue entry ({"guid": ...} or {"key": ...}), loaded now and kept loaded as long as what
    // this document produces. Throws FieldError when it does not load as `type`.
    virtual Object* LoadDependencyByGuid(const std::string& guid, const AssetType& type) = 0;
    virtual Object* LoadDependencyByKey(const std::string& key, const AssetType& type) = 0;
    // Makes `object` the one with this "id" in the document; throws FieldError when the id is taken.
    virtual void AddLocal(std::int64_t id, Object* object) = 0;
};

// Maps the objects of an original hierarchy (game objects, transforms, components) to their clones.
class ObjectRemap {
public:
    virtual ~ObjectRemap() = default;
    // The clone of `original`, or null when `original` is not part of the cloned hierarchy.
    virtual Object* Find(const Object* original) const = 0;
};

// The customisation point: FieldTraits<T> has
//   static void Read(const nlohmann::json& value, T& out, DocumentContext& context);   // throws FieldError
// and optionally
//   static void Copy(const T& from, T& to);                 // default: assignment
//   static void Remap(T& value, const ObjectRemap& remap);  // default: nothing to re-point
// Other folders specialise it for their own value types.
template <typename T>
struct FieldTraits;

namespace detail {

// Throws FieldError("expected <expected>, found <value>"), the value cut to its first few characters.
[[noreturn]] void ThrowFieldError(std::string_view expected, const nlohmann::json& value);

// The integral value of a JSON float when T holds it. The range is checked in doubles before the cast, since casting
// a double that T cannot hold is undefined.
template <typename T>
std::optional<T> IntegralFloat(double v)
{
    // Exactly 2^digits: the upper bound of T, one past its maximum.
    constexpr double upper = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    constexpr double lower = static_cast<double>(std::numeric_limits<T>::min());
    if (!(v >= lower && v < upper) || std::trunc(v) != v)
        return std::nullopt;
    return static_cast<T>(v);
}

// A JSON number that T holds: converting a float beyond T's range would be undefined.
template <std::floating_point T>
bool NumberFits(const nlohmann::json& value)
{
    constexpr double largest = static_cast<double>(std::numeric_limits<T>::max());
    return value.is_number() && (!value.is_number_float() || std::abs(value.get<double>()) <= largest);
}

} // namespace detail

// Reads the member `name` of a JSON object into `out` when the object has it; a FieldError names the member.
template <typename T>
void ReadMember(const nlohmann::json& document, std::string_view name, T& out, DocumentContext& context);

// Copies a field value for a clone and re-points it, through the traits when they say how.
template <typename T>
void CopyFieldValue(const T& from, T& to)
{
    if constexpr (requires { FieldTraits<T>::Copy(from, to); })
        FieldTraits<T>::Copy(from, to);
    else
        to = from;
}

template <typename T>
void RemapFieldValue(T& value, const ObjectRemap& remap)
{
    if constexpr (requires { FieldTraits<T>::Remap(value, remap); })
        FieldTraits<T>::Remap(value, remap);
}

template <>
struct FieldTraits<bool> {
    static void Read(const nlohmann::json& value, bool& out, DocumentContext&)
    {
        if (!value.is_boolean())
            detail::ThrowFieldError("true or false", value);
        out = value.get<bool>();
    }
};

// Integers: a JSON integer (or a number with an integral value) within the type's range.
template <typename T>
    requires std::integral<T> && (!std::same_as<T, bool>)
struct FieldTraits<T> {
    static void Read(const nlohmann::json& value, T& out, DocumentContext&)
    {
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (!std::in_range<T>(v))
                detail::ThrowFieldError("an integer in range", value);
            out = static_cast<T>(v);
        } else if (value.is_number_integer()) {
            const auto v = value.get<std::int64_t>();
            if (!std::in_range<T>(v))
                detail::ThrowFieldError("an integer in range", value);
            out = static_cast<T>(v);
        } else if (value.is_number_float()) {
            const double v = value.get<double>();
            const std::optional<T> integral = detail::IntegralFloat<T>(v);
            if (!integral)
                detail::ThrowFieldError(std::trunc(v) == v ? "an integer in range" : "an integer", value);
            out = *integral;
        } else {
            detail::ThrowFieldError("an integer", value);
        }
    }
};

template <std::floating_point T>
struct FieldTraits<T> {
    static void Read(const nlohmann::json& value, T& out, DocumentContext&)
    {
        if (!value.is_number())
            detail::ThrowFieldError("a number", value);
        if (!detail::NumberFits<T>(value))
            detail::ThrowFieldError("a number in range", value);
        out = value.get<T>();
    }
};

// Enumerations by their integer value.
template <typename T>
    requires std::is_enum_v<T>
struct FieldTraits<T> {
    static void Read(const nlohmann::json& value, T& out, DocumentContext& context)
    {
        std::underlying_type_t<T> raw{};
        FieldTraits<std::underlying_type_t<T>>::Read(value, raw, context);
        out = static_cast<T>(raw);
    }
};

template <>
struct FieldTraits<std::string> {
    static void Read(const nlohmann::json& value, std::string& out, DocumentContext&)
    {
        if (value.is_null()) {
            out.clear();
            return;
        }
        if (!value.is_string())
            detail::ThrowFieldError("a string", value);
        out = value.get<std::string>();
    }
};

// Vectors, colours and rectangles are arrays of numbers: [x, y], [x, y, z], [x, y, z, w], [r, g, b(, a)],
// [x, y, width, height].
template <>
struct FieldTraits<Vector2> {
    static void Read(const nlohmann::json& value, Vector2& out, DocumentContext& context);
};
template <>
struct FieldTraits<Vector3> {
    static void Read(const nlohmann::json& value, Vector3& out, DocumentContext& context);
};
template <>
struct FieldTraits<Vector4> {
    static void Read(const nlohmann::json& value, Vector4& out, DocumentContext& context);
};
template <>
struct FieldTraits<Quaternion> {
    static void Read(const nlohmann::json& value, Quaternion& out, DocumentContext& context);
};
template <>
struct FieldTraits<Color> {
    static void Read(const nlohmann::json& value, Color& out, DocumentContext& context);
};
template <>
struct FieldTraits<Rect> {
    static void Read(const nlohmann::json& value, Rect& out, DocumentContext& context);
};
// {"center": [x, y, z], "size": [x, y, z]}
template <>
struct FieldTraits<Bounds> {
    static void Read(const nlohmann::json& value, Bounds& out, DocumentContext& context);
};

// A handle to an object: null; {"ref": id} for an object or component of the same document (an object's id given
// for a component handle means that object's first component of the type); {"guid": "..."} or {"key": "..."} for an
// asset of the catalogue. A clone re-points handles into the original hierarchy to the copies.
template <typename T>
struct FieldTraits<Ref<T>> {
    static void Read(const nlohmann::json& value, Ref<T>& out, DocumentContext& context)
    {
        if (value.is_null()) {
            out.Reset();
            return;
        }
        if (!value.is_object())
            detail::ThrowFieldError("null, {\"ref\": id}, {\"guid\": ...} or {\"key\": ...}", value);
        Object* found = nullptr;
        if (const auto ref = value.find("ref"); ref != value.end()) {
            std::int64_t id = 0;
            FieldTraits<std::int64_t>::Read(*ref, id, context);
            found = context.FindLocal(id);
            if (!found)
                throw FieldError("no object or component with id " + std::to_string(id) + " in the document");
        } else if constexpr (std::derived_from<T, Object>) {
            if (const auto guid = value.find("guid"); guid != value.end() && guid->is_string())
                found = context.LoadDependencyByGuid(guid->get<std::string>(), AssetType::Of<T>());
            else if (const auto key = value.find("key"); key != value.end() && key->is_string())
                found = context.LoadDependencyByKey(key->get<std::string>(), AssetType::Of<T>());
            else
                detail::ThrowFieldError("{\"ref\": id}, {\"guid\": ...} or {\"key\": ...}", value);
        } else {
            detail::ThrowFieldError("{\"ref\": id}", value);
        }
        T* typed = dynamic_cast<T*>(found);
        if (!typed) {
            if (auto* object = dynamic_cast<GameObject*>(found))
                typed = object->GetComponent<T>();
        }
        if (!typed)
            throw FieldError("the object referred to is not a " + ReadableTypeName(typeid(T)));
        out = Ref<T>(typed);
    }

    static void Remap(Ref<T>& value, const ObjectRemap& remap)
    {
        T* target = value.Get();
        if (!target)
            return;
        if (Object* clone = remap.Find(detail::AsObject(target)))
            value = Ref<T>(dynamic_cast<T*>(clone));
    }
};

template <typename T>
struct FieldTraits<std::vector<T>> {
    static void Read(const nlohmann::json& value, std::vector<T>& out, DocumentContext& context)
    {
        if (!value.is_array())
            detail::ThrowFieldError("an array", value);
        std::vector<T> items(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            try {
                FieldTraits<T>::Read(value[i], items[i], context);
            } catch (const FieldError& error) {
                throw FieldError("element " + std::to_string(i) + ": " + error.what());
            }
        }
        out = std::move(items);
    }

    static void Copy(const std::vector<T>& from, std::vector<T>& to)
    {
        to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i)
            CopyFieldValue(from[i], to[i]);
    }

    static void Remap(std::vector<T>& value, const ObjectRemap& remap)
    {
        for (T& item : value)
            RemapFieldValue(item, remap);
    }
};

template <typename T>
void ReadMember(const nlohmann::json& document, std::string_view name, T& out, DocumentContext& context)
{
    const auto found = document.find(name);
    if (found == document.end())
        return;
    try {
        FieldTraits<T>::Read(*found, out, context);
    } catch (const FieldError& error) {
        throw FieldError("\"" + std::string(name) + "\": " + error.what());
    }
}

} // namespace engine
