// Unordered removal from lists, and get-or-add of components.
#include "core/engine_extensions.h"

#include "engine/documents/type_registry.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Corvane::IndexOutOfRangeException;
using namespace Corvane::Common;

namespace {

using Letters = std::vector<std::string>;

// Checks removal from a vector by moving the last element into the gap, which does not keep the
// order, and a get-or-add that returns a fitting component before it makes a new one. The list
// tests compare both the returned flag and the whole list afterwards. The component tests call a
// typed form and a form that takes a registered ComponentType, and expect the same rule from both.
struct RemoveSwapCase {
    Letters list;
    std::string item;
    bool removed;
    Letters after;
};

TEST(EngineExtensions, RemoveSwapMovesTheLastElementIntoTheGap)
{
    const std::vector<RemoveSwapCase> cases{
        {{"a", "b", "c", "d"}, "b", true, {"a", "d", "c"}},
        {{"a", "b", "c", "d"}, "a", true, {"d", "b", "c"}},
        {{"a", "b", "c", "d"}, "d", true, {"a", "b", "c"}},
        {{"a", "b", "c", "d"}, "x", false, {"a", "b", "c", "d"}},
        {{"a", "b", "a"}, "a", true, {"a", "b"}}, // the first equal element goes
        {{"a"}, "a", true, {}},
        {{}, "a", false, {}},
    };
    // Copies the case, because RemoveSwap changes the list in place and the table is const.
    for (RemoveSwapCase c : cases) {
        EXPECT_EQ(EngineExtensions::RemoveSwap(c.list, c.item), c.removed) << c.item;
        EXPECT_EQ(c.list, c.after) << c.item;
    }
}

TEST(EngineExtensions, RemoveSwapTakesAnItemFromTheListItself)
{
    Letters list{"a", "b", "c"};
    // The argument refers to an element of the very vector being changed, so the removal has to
    // cope with its item being overwritten or destroyed on the way.
    EXPECT_TRUE(EngineExtensions::RemoveSwap(list, list.back()));
    EXPECT_EQ(list, (Letters{"a", "b"}));
    EXPECT_TRUE(EngineExtensions::RemoveSwap(list, list.front()));
    EXPECT_EQ(list, (Letters{"b"}));
}

TEST(EngineExtensions, RemoveSwapAtRemovesByIndexAndRefusesIndexesOutside)
{
    Letters list{"a", "b", "c", "d"};
    // Index 1 holds b; d moves into its slot and the list shrinks to a, d, c.
    EngineExtensions::RemoveSwapAt(list, 1);
    EXPECT_EQ(list, (Letters{"a", "d", "c"}));
    // Index 2 is now the last element, so nothing has to move and only the end is dropped.
    EngineExtensions::RemoveSwapAt(list, 2);
    EXPECT_EQ(list, (Letters{"a", "d"}));

    // With two elements left, 2 is the first index past the end, 3 lies further out and -1 lies
    // before the start. The list must be unchanged after each refusal.
    for (int index : {2, 3, -1}) {
        EXPECT_THROW(EngineExtensions::RemoveSwapAt(list, index), IndexOutOfRangeException) << index;
        EXPECT_EQ(list, (Letters{"a", "d"}));
    }
    Letters empty;
    EXPECT_THROW(EngineExtensions::RemoveSwapAt(empty, 0), IndexOutOfRangeException);
}

} // namespace

namespace {

class Marker : public engine::Component {};
class OtherMarker : public engine::Component {};
class DerivedMarker : public Marker {};

TEST(EngineExtensions, GetOrAddComponentAddsOnlyWhenTheObjectHasNone)
{
    engine::GameObject* object = engine::GameObject::Create("holder");
    // A pointer to const is enough to name the object, even though the call may add a component to
    // it.
    const engine::Transform* transform = object->GetTransform();

    Marker* added = EngineExtensions::GetOrAddComponent<Marker>(object);
    ASSERT_NE(added, nullptr);
    // The second call must return the same pointer; another Marker would also raise the count
    // checked below to 2.
    EXPECT_EQ(EngineExtensions::GetOrAddComponent<Marker>(object), added);
    // Given a component, it works on that component's object.
    EXPECT_EQ(EngineExtensions::GetOrAddComponent<Marker>(transform), added);
    EXPECT_EQ(object->GetComponents<Marker>().size(), 1u);
}

TEST(EngineExtensions, GetOrAddComponentOfARegisteredTypeFindsThatClassOrMakesOne)
{
    engine::ComponentTypes::Register<Marker>("ExtensionsMarker");
    engine::ComponentTypes::Register<OtherMarker>("ExtensionsOtherMarker");
    const engine::ComponentType* markerType = engine::ComponentTypes::Find<Marker>();
    ASSERT_NE(markerType, nullptr);
    engine::GameObject* object = engine::GameObject::Create("holder");
    OtherMarker* other = object->AddComponent<OtherMarker>();

    // The component passed in only leads to its object. Being an OtherMarker it does not satisfy
    // the request, so a Marker is added beside it.
    engine::Component* added = EngineExtensions::GetOrAddComponent(other, *markerType);
    ASSERT_NE(dynamic_cast<Marker*>(added), nullptr);
    EXPECT_EQ(added->GetGameObject(), object);
    EXPECT_EQ(EngineExtensions::GetOrAddComponent(object->GetTransform(), *markerType), added);
    EXPECT_EQ(object->GetComponents<Marker>().size(), 1u);
    EXPECT_EQ(object->GetComponents<OtherMarker>().size(), 1u);
}

// As the typed form does, a component of a derived class counts as one of the type.
TEST(EngineExtensions, GetOrAddComponentOfARegisteredTypeFindsADerivedClass)
{
    engine::ComponentTypes::Register<Marker>("ExtensionsMarker");
    const engine::ComponentType* markerType = engine::ComponentTypes::Find<Marker>();
    ASSERT_NE(markerType, nullptr);
    engine::GameObject* object = engine::GameObject::Create("holder");
    // Only the derived class is on the object, so a lookup by exact class would miss it and add a
    // plain Marker, making the count 2.
    DerivedMarker* derived = object->AddComponent<DerivedMarker>();

    EXPECT_EQ(EngineExtensions::GetOrAddComponent<Marker>(object), derived);
    EXPECT_EQ(EngineExtensions::GetOrAddComponent(object->GetTransform(), *markerType), derived);
    EXPECT_EQ(object->GetComponents<Marker>().size(), 1u);
}

} // namespace
