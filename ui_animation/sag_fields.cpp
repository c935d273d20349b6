// The kinds of behaviours and records by the names documents give them, read, copied and re-pointed through the
// fields each kind lists.
#include "ui_animation/sag_fields.h"

#include "ui_animation/game_object_active_behaviour.h"
#include "ui_animation/state_data_group.h"

#include "engine/documents/type_registry.h"

#include <fmt/format.h>

#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace {

using namespace Corvane::StateActionGroup;
using namespace Corvane::StateActionGroup::Behaviour;

// Maps the type names in documents to concrete C++ classes and back. Each Kind row bundles a name,
// a runtime type and functions that make, read, copy and remap that class. Reading picks the row
// by the "type" member, while copying and remapping pick it by the object's own runtime type. The
// FieldTraits functions at the end plug this into the engine's field lists; state groups have a
// single class and so go without a table.
template <class Base>
struct Kind {
    std::string_view name;
    std::type_index type;
    std::shared_ptr<Base> (*make)();
    void (*read)(Base&, const nlohmann::json&, engine::DocumentContext&, std::vector<std::string>&);
    void (*copy)(const Base&, Base&);
    void (*remap)(Base&, const engine::ObjectRemap&);
};

// Builds the row for T. The lambdas capture nothing, so they convert to plain function pointers
// with T fixed at compile time. Their static_casts are valid only for an object that really is a
// T, which holds because callers either made the object from the same row or found the row by the
// object's exact type.
template <class T, class Base>
Kind<Base> KindOf(std::string_view name)
{
    return Kind<Base>{
        name,
        std::type_index(typeid(T)),
        [] { return std::shared_ptr<Base>(std::make_shared<T>()); },
        [](Base& target, const nlohmann::json& fields, engine::DocumentContext& context,
           std::vector<std::string>& unknown) {
            engine::FieldsOf<T>().Read(static_cast<T&>(target), fields, context, &unknown);
        },
        [](const Base& from, Base& to) { engine::FieldsOf<T>().Copy(static_cast<const T&>(from), static_cast<T&>(to)); },
        [](Base& target, const engine::ObjectRemap& remap) {
            engine::FieldsOf<T>().Remap(static_cast<T&>(target), remap);
        },
    };
}

template <class Base>
std::span<const Kind<Base>> KindsOf();

template <>
std::span<const Kind<BehaviourBase>> KindsOf<BehaviourBase>()
{
    // A new behaviour class needs a row here; without one, reading its name or copying an instance
    // throws FieldError. The name is what documents store, so changing it makes existing documents
    // unreadable.
    static const Kind<BehaviourBase> kinds[] = {
        KindOf<GameObjectActiveBehaviour, BehaviourBase>("GameObjectActiveBehaviour"),
    };
    return kinds;
}

template <>
std::span<const Kind<BehaviourDataBase>> KindsOf<BehaviourDataBase>()
{
    static const Kind<BehaviourDataBase> kinds[] = {
        KindOf<GameObjectActiveBehaviourData, BehaviourDataBase>("GameObjectActiveBehaviourData"),
    };
    return kinds;
}

template <class Base>
const Kind<Base>& KindOfObject(const Base& object)
{
    // typeid on a reference to a polymorphic object gives its dynamic type. The match is exact: a
    // class derived from a listed one is not found and throws, rather than being copied as its
    // base and losing fields.
    for (const Kind<Base>& kind : KindsOf<Base>()) {
        if (kind.type == std::type_index(typeid(object)))
            return kind;
    }
    throw engine::FieldError(fmt::format("the class {0} is not a known kind", engine::ReadableTypeName(typeid(object))));
}

// Replaces the entry with a new object of the kind named in the document. For {"type":
// "GameObjectActiveBehaviour", "Id": 1}, the row of that name makes the object, and its field list
// then reads {"Id": 1}.
template <class Base>
void ReadEntry(const nlohmann::json& value, std::shared_ptr<Base>& out, engine::DocumentContext& context)
{
    if (value.is_null()) {
        out.reset();
        return;
    }
    // For a value that is not an object, end() stands in for "not found", so strings, numbers and
    // arrays reach the same error as an object without "type".
    const auto typeMember = value.is_object() ? value.find("type") : value.end();
    if (typeMember == value.end() || !typeMember->is_string())
        engine::detail::ThrowFieldError("an object with a \"type\" member", value);
    const std::string typeName = typeMember->get<std::string>();
    for (const Kind<Base>& kind : KindsOf<Base>()) {
        if (kind.name != typeName)
            continue;
        std::shared_ptr<Base> made = kind.make();
        nlohmann::json fields = value;
        // "type" chooses the kind and is no field of it, so left in it would be reported as
        // unknown. The erase works on a copy because the document is const.
        fields.erase("type");
        std::vector<std::string> unknown;
        kind.read(*made, fields, context, unknown);
        engine::detail::WarnUnknownFields(context, typeName, unknown);
        // Assigned only once reading has succeeded; if a field throws, the entry keeps its
        // previous value.
        out = std::move(made);
        return;
    }
    throw engine::FieldError(fmt::format("\"{0}\" is no kind of {1}", typeName, engine::ReadableTypeName(typeid(Base))));
}

template <class Base>
void CopyEntry(const std::shared_ptr<Base>& from, std::shared_ptr<Base>& to)
{
    if (!from) {
        to.reset();
        return;
    }
    const Kind<Base>& kind = KindOfObject(*from);
    // A fresh object is needed because copying the shared_ptr would leave both groups sharing one
    // behaviour or record, and a remap of the clone would then change the original.
    std::shared_ptr<Base> made = kind.make();
    kind.copy(*from, *made);
    to = std::move(made);
}

template <class Base>
void RemapEntry(std::shared_ptr<Base>& value, const engine::ObjectRemap& remap)
{
    if (value)
        KindOfObject(*value).remap(*value, remap);
}

} // namespace

namespace engine {

using BehaviourTraits = FieldTraits<std::shared_ptr<BehaviourBase>>;
using DataTraits = FieldTraits<std::shared_ptr<BehaviourDataBase>>;
using GroupTraits = FieldTraits<std::shared_ptr<StateDataGroup>>;

void BehaviourTraits::Read(const nlohmann::json& value, Entry& out, DocumentContext& context)
{
    ReadEntry(value, out, context);
}
void BehaviourTraits::Copy(const Entry& from, Entry& to) { CopyEntry(from, to); }
void BehaviourTraits::Remap(Entry& value, const ObjectRemap& remap) { RemapEntry(value, remap); }

void DataTraits::Read(const nlohmann::json& value, Entry& out, DocumentContext& context)
{
    ReadEntry(value, out, context);
}
void DataTraits::Copy(const Entry& from, Entry& to) { CopyEntry(from, to); }
void DataTraits::Remap(Entry& value, const ObjectRemap& remap) { RemapEntry(value, remap); }

void GroupTraits::Read(const nlohmann::json& value, Entry& out, DocumentContext& context)
{
    auto group = std::make_shared<StateDataGroup>();
    // No "type" lookup here: a group has one class, so its fields are read straight from the
    // value.
    FieldTraits<StateDataGroup>::Read(value, *group, context);
    out = std::move(group);
}

void GroupTraits::Copy(const Entry& from, Entry& to)
{
    if (!from) {
        to.reset();
        return;
    }
    auto group = std::make_shared<StateDataGroup>();
    // Field by field, so the records are deep copies too.
    FieldsOf<StateDataGroup>().Copy(*from, *group);
    to = std::move(group);
}

void GroupTraits::Remap(Entry& value, const ObjectRemap& remap)
{
    // Changes the group in place, so a clone must have its own group and records from Copy before
    // this runs.
    if (value)
        FieldsOf<StateDataGroup>().Remap(*value, remap);
}

} // namespace engine
