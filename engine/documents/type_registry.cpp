// The process-wide registries of component and data-asset classes.
#include "engine/documents/type_registry.h"

#include "engine/documents/scriptable_object.h"
#include "engine/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace engine {

namespace detail {

// Keeps one registry per base class, for components and for data assets, and reports document
// members that no field matches. Add fills two indexes that must agree, one by name and one by C++
// class, and both Find overloads read them. Entries are never removed, so a pointer from Find
// stays valid while the registry exists.
void WarnUnknownFields(const DocumentContext& context, const std::string& typeName,
                       const std::vector<std::string>& unknown)
{
    for (const std::string& name : unknown)
        Log::Warning(fmt::format("{0}: {1} has no field \"{2}\"; it is ignored.", context.Key(), typeName, name));
}

} // namespace detail

namespace {

template <typename Base>
struct Registry {
    // The owning index. The transparent comparison lets Find search with a string_view without
    // building a string.
    std::map<std::string, std::unique_ptr<RegisteredType<Base>>, std::less<>> byName;
    // Borrows the objects owned by `byName`.
    std::unordered_map<std::type_index, const RegisteredType<Base>*> byType;
};

template <typename Base>
Registry<Base>& GetRegistry()
{
    // Created on first use, so a registration made during static initialisation finds it ready
    // whatever the order of the source files.
    static Registry<Base> registry;
    return registry;
}

} // namespace

template <typename Base>
void TypeRegistry<Base>::Add(std::unique_ptr<RegisteredType<Base>> type)
{
    Registry<Base>& registry = GetRegistry<Base>();
    const auto byName = registry.byName.find(type->Name());
    const auto byType = registry.byType.find(type->Type());
    // Registering the same class again under the same name does nothing; the first entry stays and
    // the new one is freed. One name for two classes, or one class under two names, throws below,
    // before either index has changed.
    if (byName != registry.byName.end() && byName->second->Type() == type->Type())
        return;
    if (byName != registry.byName.end())
        throw std::logic_error(fmt::format("The type name \"{0}\" is already registered for another class.",
                                           type->Name()));
    if (byType != registry.byType.end())
        throw std::logic_error(fmt::format("The class of \"{0}\" is already registered as \"{1}\".", type->Name(),
                                           byType->second->Name()));
    // Taken before the move below empties `type`. The object itself stays where it is, so the
    // pointer remains good.
    const RegisteredType<Base>* added = type.get();
    registry.byType.emplace(added->Type(), added);
    registry.byName.emplace(added->Name(), std::move(type));
}

template <typename Base>
const RegisteredType<Base>* TypeRegistry<Base>::Find(std::string_view name)
{
    const Registry<Base>& registry = GetRegistry<Base>();
    const auto found = registry.byName.find(name);
    return found == registry.byName.end() ? nullptr : found->second.get();
}

// Matches the exact class only; a base or derived class of a registered one gives null.
template <typename Base>
const RegisteredType<Base>* TypeRegistry<Base>::Find(std::type_index type)
{
    const Registry<Base>& registry = GetRegistry<Base>();
    const auto found = registry.byType.find(type);
    return found == registry.byType.end() ? nullptr : found->second;
}

template <typename Base>
std::vector<std::string> TypeRegistry<Base>::Names()
{
    std::vector<std::string> names;
    // The map is ordered, so the names come out sorted.
    for (const auto& entry : GetRegistry<Base>().byName)
        names.push_back(entry.first);
    return names;
}

// The member templates are defined in this source file, so other files can link only against the
// bases instantiated here. A further base needs its own line.
template class TypeRegistry<Component>;
template class TypeRegistry<ScriptableObject>;

} // namespace engine
