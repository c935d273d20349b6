// A state-action group's arrays in documents: behaviours and records keep their concrete kind ({"type": ...}), and a
// clone deep-copies them, so the copy's object handles can be re-pointed without touching the original's.
#pragma once

#include "ui_animation/sag_behaviour.h"

#include "engine/documents/field_traits.h"

#include <memory>

namespace Corvane::StateActionGroup {
struct StateDataGroup;
} // namespace Corvane::StateActionGroup

namespace engine {

// Kinds: "GameObjectActiveBehaviour".
template <>
struct FieldTraits<std::shared_ptr<Corvane::StateActionGroup::Behaviour::BehaviourBase>> {
    using Entry = std::shared_ptr<Corvane::StateActionGroup::Behaviour::BehaviourBase>;
    static void Read(const nlohmann::json& value, Entry& out, DocumentContext& context);
    static void Copy(const Entry& from, Entry& to);
    static void Remap(Entry& value, const ObjectRemap& remap);
};

// Kinds: "GameObjectActiveBehaviourData".
template <>
struct FieldTraits<std::shared_ptr<Corvane::StateActionGroup::Behaviour::BehaviourDataBase>> {
    using Entry = std::shared_ptr<Corvane::StateActionGroup::Behaviour::BehaviourDataBase>;
    static void Read(const nlohmann::json& value, Entry& out, DocumentContext& context);
    static void Copy(const Entry& from, Entry& to);
    static void Remap(Entry& value, const ObjectRemap& remap);
};

template <>
struct FieldTraits<std::shared_ptr<Corvane::StateActionGroup::StateDataGroup>> {
    using Entry = std::shared_ptr<Corvane::StateActionGroup::StateDataGroup>;
    static void Read(const nlohmann::json& value, Entry& out, DocumentContext& context);
    static void Copy(const Entry& from, Entry& to);
    static void Remap(Entry& value, const ObjectRemap& remap);
};

} // namespace engine
