// A class's serialised fields, listed once by its static Reflect; the list reads, copies and re-points them.
#pragma once

#include "engine/documents/field_traits.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

template <typename T>
class FieldList;

// A serialised field found by name at run time: the member's declared type and where it lives in the object.
struct FieldAddress {
    std::type_index type;
    void* pointer;
};

// A class lists its fields in `static void Reflect(FieldList<T>& fields)`; as a member it reaches private fields.
template <typename T>
concept Reflectable = requires(FieldList<T>& fields) { T::Reflect(fields); };

template <typename T>
class FieldList {
public:
    class Field {
    public:
        explicit Field(std::string name) : m_name(std::move(name)) {}
        virtual ~Field() = default;
        const std::string& Name() const { return m_name; }
        virtual void Read(T& target, const nlohmann::json& value, DocumentContext& context) const = 0;
        virtual void Copy(const T& from, T& to) const = 0;
        virtual void Remap(T& target, const ObjectRemap& remap) const = 0;
        virtual FieldAddress Address(T& target) const = 0;

    private:
        std::string m_name;
    };

    // A data member of T or of one of its bases, under the name documents use for it.
    template <typename C, typename M>
        requires std::derived_from<T, C>
    FieldList& Add(std::string name, M C::*member)
    {
        m_fields.push_back(std::make_unique<MemberField<C, M>>(std::move(name), member));
        return *this;
    }

    // The fields that Base::Reflect lists, so a derived class need not repeat them.
    template <typename Base>
        requires std::derived_from<T, Base> && Reflectable<Base>
    FieldList& Include()
    {
        FieldList<Base> base;
        Base::Reflect(base);
        for (auto& field : base.m_fields)
            m_fields.push_back(std::make_unique<BaseField<Base>>(std::move(field)));
        return *this;
    }

    std::size_t Count() const { return m_fields.size(); }
    const Field* Find(std::string_view name) const
    {
        for (const auto& field : m_fields) {
            if (field->Name() == name)
                return field.get();
        }
        return nullptr;
    }

    // Every member of the JSON object that names a field; a field it lacks keeps its value. A member that names no
    // field is returned in `unknown` (the caller warns). A FieldError names the field it came from.
    void Read(T& target, const nlohmann::json& fields, DocumentContext& context,
              std::vector<std::string>* unknown = nullptr) const
    {
        if (fields.is_null())
            return;
        if (!fields.is_object())
            throw FieldError("the fields must be a JSON object");
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const Field* field = Find(it.key());
            if (!field) {
                if (unknown)
                    unknown->push_back(it.key());
                continue;
            }
            try {
                field->Read(target, it.value(), context);
            } catch (const FieldError& error) {
                throw FieldError("field \"" + it.key() + "\": " + error.what());
            }
        }
    }

    void Copy(const T& from, T& to) const
    {
        for (const auto& field : m_fields)
            field->Copy(from, to);
    }

    void Remap(T& target, const ObjectRemap& remap) const
    {
        for (const auto& field : m_fields)
            field->Remap(target, remap);
    }

private:
    template <typename U>
    friend class FieldList;

    template <typename C, typename M>
    class MemberField final : public Field {
    public:
        MemberField(std::string name, M C::*member) : Field(std::move(name)), m_member(member) {}
        void Read(T& target, const nlohmann::json& value, DocumentContext& context) const override
        {
            FieldTraits<M>::Read(value, static_cast<C&>(target).*m_member, context);
        }
        void Copy(const T& from, T& to) const override
        {
            CopyFieldValue(static_cast<const C&>(from).*m_member, static_cast<C&>(to).*m_member);
        }
        void Remap(T& target, const ObjectRemap& remap) const override
        {
            RemapFieldValue(static_cast<C&>(target).*m_member, remap);
        }
        FieldAddress Address(T& target) const override
        {
            return FieldAddress{std::type_index(typeid(M)), &(static_cast<C&>(target).*m_member)};
        }

    private:
        M C::*m_member;
    };

    template <typename Base>
    class BaseField final : public Field {
    public:
        explicit BaseField(std::unique_ptr<typename FieldList<Base>::Field> inner)
            : Field(inner->Name()), m_inner(std::move(inner))
        {
        }
        void Read(T& target, const nlohmann::json& value, DocumentContext& context) const override
        {
            m_inner->Read(target, value, context);
        }
        void Copy(const T& from, T& to) const override { m_inner->Copy(from, to); }
        void Remap(T& target, const ObjectRemap& remap) const override { m_inner->Remap(target, remap); }
        FieldAddress Address(T& target) const override { return m_inner->Address(target); }

    private:
        std::unique_ptr<typename FieldList<Base>::Field> m_inner;
    };

    std::vector<std::unique_ptr<Field>> m_fields;
};

// The fields of T as Reflect lists them, built once.
template <Reflectable T>
const FieldList<T>& FieldsOf()
{
    static const FieldList<T> fields = [] {
        FieldList<T> list;
        T::Reflect(list);
        return list;
    }();
    return fields;
}

// A plain serialisable value type (not an engine object) with a Reflect is read from a JSON object of its fields.
template <typename T>
    requires Reflectable<T> && (!std::derived_from<T, Object>)
struct FieldTraits<T> {
    static void Read(const nlohmann::json& value, T& out, DocumentContext& context)
    {
        if (!value.is_object())
            detail::ThrowFieldError("a JSON object", value);
        FieldsOf<T>().Read(out, value, context);
    }
    static void Copy(const T& from, T& to)
    {
        if constexpr (std::is_copy_assignable_v<T>)
            to = from;
        else
            FieldsOf<T>().Copy(from, to);
    }
    static void Remap(T& value, const ObjectRemap& remap) { FieldsOf<T>().Remap(value, remap); }
};

} // namespace engine
