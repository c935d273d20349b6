// The registries of classes that documents name by text: components ("components"[].type) and data assets (.asset
// "type"), each with its factory and its serialised fields.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/component.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class ScriptableObject;

// One registered class.
template <typename Base>
class RegisteredType {
public:
    const std::string& Name() const { return m_name; }
    std::type_index Type() const { return m_type; }

    std::unique_ptr<Base> Create() const { return m_create(); }
    // The object is of this class or of one derived from it.
    bool IsInstance(const Base& object) const { return m_isInstance(object); }
    // Reads the JSON object of fields into `target` (which must be of this type); a member that names no field is
    // logged as a warning naming the document's key. Throws FieldError.
    void ReadFields(Base& target, const nlohmann::json& fields, DocumentContext& context) const
    {
        m_read(target, fields, context);
    }
    void CopyFields(const Base& from, Base& to) const { m_copy(from, to); }
    void RemapFields(Base& target, const ObjectRemap& remap) const { m_remap(target, remap); }
    // The serialised field of that name in `target` (which must be of this type); nullopt when the class has none.
    std::optional<FieldAddress> FindField(Base& target, std::string_view field) const { return m_find(target, field); }

    // For classes with IsEnabled() and SetEnabled(bool) (behaviours, renderers): the enabled flag documents carry.
    bool HasEnabled() const { return static_cast<bool>(m_setEnabled); }
    std::optional<bool> GetEnabled(const Base& target) const
    {
        return m_getEnabled ? std::optional<bool>(m_getEnabled(target)) : std::nullopt;
    }
    void SetEnabled(Base& target, bool enabled) const
    {
        if (m_setEnabled)
            m_setEnabled(target, enabled);
    }

private:
    template <typename B>
    friend class TypeRegistry;

    RegisteredType() : m_type(typeid(void)) {}

    std::string m_name;
    std::type_index m_type;
    std::function<std::unique_ptr<Base>()> m_create;
    bool (*m_isInstance)(const Base&) = nullptr;
    std::function<void(Base&, const nlohmann::json&, DocumentContext&)> m_read;
    std::function<void(const Base&, Base&)> m_copy;
    std::function<void(Base&, const ObjectRemap&)> m_remap;
    std::function<std::optional<FieldAddress>(Base&, std::string_view)> m_find;
    std::function<bool(const Base&)> m_getEnabled;
    std::function<void(Base&, bool)> m_setEnabled;
};

namespace detail {
// Warns about document members that name no field of the class.
void WarnUnknownFields(const DocumentContext& context, const std::string& typeName,
                       const std::vector<std::string>& unknown);
} // namespace detail

// Base is Component or ScriptableObject. Registration is process-wide and lasts for the run.
template <typename Base>
class TypeRegistry {
public:
    // Registers T under `name` with T::Reflect's fields (none without a Reflect). Registering the same class under
    // the same name again does nothing; a name or class already registered otherwise throws std::logic_error.
    template <typename T>
        requires std::derived_from<T, Base> && std::default_initializable<T>
    static void Register(std::string name)
    {
        auto type = std::unique_ptr<RegisteredType<Base>>(new RegisteredType<Base>());
        type->m_name = std::move(name);
        type->m_type = std::type_index(typeid(T));
        type->m_create = [] { return std::unique_ptr<Base>(std::make_unique<T>()); };
        type->m_isInstance = [](const Base& object) { return dynamic_cast<const T*>(&object) != nullptr; };
        if constexpr (Reflectable<T>) {
            type->m_read = [typeName = type->m_name](Base& target, const nlohmann::json& fields,
                                                     DocumentContext& context) {
                std::vector<std::string> unknown;
                FieldsOf<T>().Read(dynamic_cast<T&>(target), fields, context, &unknown);
                detail::WarnUnknownFields(context, typeName, unknown);
            };
            type->m_copy = [](const Base& from, Base& to) {
                FieldsOf<T>().Copy(dynamic_cast<const T&>(from), dynamic_cast<T&>(to));
            };
            type->m_remap = [](Base& target, const ObjectRemap& remap) {
                FieldsOf<T>().Remap(dynamic_cast<T&>(target), remap);
            };
            type->m_find = [](Base& target, std::string_view field) -> std::optional<FieldAddress> {
                const auto* found = FieldsOf<T>().Find(field);
                if (!found)
                    return std::nullopt;
                return found->Address(dynamic_cast<T&>(target));
            };
        } else {
            type->m_read = [typeName = type->m_name](Base&, const nlohmann::json& fields, DocumentContext& context) {
                std::vector<std::string> unknown;
                if (fields.is_object()) {
                    for (auto it = fields.begin(); it != fields.end(); ++it)
                        unknown.push_back(it.key());
                }
                detail::WarnUnknownFields(context, typeName, unknown);
            };
            type->m_copy = [](const Base&, Base&) {};
            type->m_remap = [](Base&, const ObjectRemap&) {};
            type->m_find = [](Base&, std::string_view) -> std::optional<FieldAddress> { return std::nullopt; };
        }
        if constexpr (requires(T& t, const T& c) {
                          t.SetEnabled(true);
                          { c.IsEnabled() } -> std::convertible_to<bool>;
                      }) {
            type->m_getEnabled = [](const Base& target) { return dynamic_cast<const T&>(target).IsEnabled(); };
            type->m_setEnabled = [](Base& target, bool enabled) { dynamic_cast<T&>(target).SetEnabled(enabled); };
        }
        Add(std::move(type));
    }

    // Null when nothing is registered under the name or for the class.
    static const RegisteredType<Base>* Find(std::string_view name);
    static const RegisteredType<Base>* Find(std::type_index type);
    template <typename T>
    static const RegisteredType<Base>* Find()
    {
        return Find(std::type_index(typeid(T)));
    }
    // Every registered name, sorted.
    static std::vector<std::string> Names();

private:
    static void Add(std::unique_ptr<RegisteredType<Base>> type);
};

// Components: the engine's own (Image, SpriteRenderer, ParticleSystem, TrailRenderer) are registered before the
// first lookup; other folders register theirs before loading documents that name them.
using ComponentTypes = TypeRegistry<Component>;
using ComponentType = RegisteredType<Component>;
// Data assets (.asset files), by their "type" member.
using ScriptableObjectTypes = TypeRegistry<ScriptableObject>;
using ScriptableObjectType = RegisteredType<ScriptableObject>;

} // namespace engine
