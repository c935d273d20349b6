// Data objects owned by the object that holds them, of any registered data-asset class derived from the field's
// type: a document gives {"type": "Name", "name": s, <fields>...}, and a copy is a deep copy of the same class.
#pragma once

#include "engine/documents/field_traits.h"
#include "engine/documents/scriptable_object.h"
#include "engine/documents/type_registry.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <memory>
#include <string>

namespace engine {

// Reads, deep-copies and re-points a data object held by unique_ptr whose real class may derive
// from the field's type. Reading finds the class by the document's type name, while copying and
// re-pointing find it by the object's dynamic type; the registered type then handles the fields.
// Copy leaves handles aimed at the originals, so Remap has to follow it when a hierarchy is
// cloned.
template <typename T>
    requires std::derived_from<T, ScriptableObject>
struct FieldTraits<std::unique_ptr<T>> {
    static void Read(const nlohmann::json& value, std::unique_ptr<T>& out, DocumentContext& context)
    {
        if (value.is_null()) {
            out.reset();
            return;
        }
        // end() stands for both a value that is not an object and a missing member, so one check
        // covers the two.
        const auto typeMember = value.is_object() ? value.find("type") : value.end();
        if (typeMember == value.end() || !typeMember->is_string())
            detail::ThrowFieldError("an object with a \"type\" member", value);
        const std::string typeName = typeMember->get<std::string>();
        const ScriptableObjectType* type = ScriptableObjectTypes::Find(typeName);
        if (!type)
            throw FieldError("the type \"" + typeName + "\" is not registered");
        // Held by its own pointer until everything has been read: if a later step throws, the new
        // object is freed and `out` keeps its old value.
        std::unique_ptr<ScriptableObject> made = type->Create();
        auto* typed = dynamic_cast<T*>(made.get());
        if (!typed)
            throw FieldError("the type \"" + typeName + "\" is not a " + ReadableTypeName(typeid(T)));
        // Works on a copy because "type" and "name" are taken out before ReadFields sees the
        // members; they are handled here and are not fields of the class.
        nlohmann::json fields = value;
        fields.erase("type");
        if (const auto name = fields.find("name"); name != fields.end()) {
            if (!name->is_string())
                detail::ThrowFieldError("a string name", *name);
            typed->SetName(name->get<std::string>());
            fields.erase(name);
        }
        type->ReadFields(*typed, fields, context);
        // The same object changes owner, from a base pointer to one of type T. Nothing between the
        // two calls can throw.
        made.release();
        out.reset(typed);
    }

    static void Copy(const std::unique_ptr<T>& from, std::unique_ptr<T>& to)
    {
        if (!from) {
            to.reset();
            return;
        }
        const ScriptableObject& source = *from;
        // The dynamic class decides, not T, so a derived object is not cut down to the field's
        // type.
        const ScriptableObjectType* type = ScriptableObjectTypes::Find(std::type_index(typeid(source)));
        if (!type)
            throw FieldError("the class " + ReadableTypeName(typeid(source)) + " is not registered");
        std::unique_ptr<ScriptableObject> made = type->Create();
        type->CopyFields(*from, *made);
        // The name is not among the registered fields, so it is carried over separately, just as
        // Read sets it apart from them.
        made->SetName(from->GetName());
        // The copy is of the source's own class, which is a T.
        T* typed = dynamic_cast<T*>(made.get());
        made.release();
        to.reset(typed);
    }

    static void Remap(std::unique_ptr<T>& value, const ObjectRemap& remap)
    {
        if (!value)
            return;
        ScriptableObject& target = *value;
        // A class that is not registered is passed over here, whereas Copy throws for it.
        if (const ScriptableObjectType* type = ScriptableObjectTypes::Find(std::type_index(typeid(target))))
            type->RemapFields(target, remap);
    }
};

} // namespace engine
