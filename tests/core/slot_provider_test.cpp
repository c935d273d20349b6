// Attachment points of a model found by name.
#include "core/slot_provider.h"

#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"

#include <gtest/gtest.h>

namespace {

using Corvane::Common::SlotProvider;

// Builds a model with three child objects and a slot component that maps names to their
// transforms, then looks slots up by name. SetUp runs before each test, so destroying a child in
// one test cannot affect another.
class SlotProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::GameObject* model = engine::GameObject::Create("model");
        hand = engine::GameObject::Create("hand", model->GetTransform())->GetTransform();
        otherHand = engine::GameObject::Create("other hand", model->GetTransform())->GetTransform();
        head = engine::GameObject::Create("head", model->GetTransform())->GetTransform();
        slots = model->AddComponent<SlotProvider>();
        // Two entries share "Weapon" but have different bones, so a lookup that took the last
        // match would return otherHand and fail the first test.
        slots->SetSlots({{"Weapon", hand}, {"Hat", head}, {"Weapon", otherHand}});
    }

    engine::Transform* hand = nullptr;
    engine::Transform* otherHand = nullptr;
    engine::Transform* head = nullptr;
    SlotProvider* slots = nullptr;
};

TEST_F(SlotProviderTest, GetSlotReturnsTheBoneOfTheFirstSlotOfThatExactName)
{
    EXPECT_EQ(slots->GetSlot("Weapon"), hand);
    EXPECT_EQ(slots->GetSlot("Hat"), head);
    EXPECT_EQ(slots->GetSlot("weapon"), nullptr);
    EXPECT_EQ(slots->GetSlot("Weapon "), nullptr);
    EXPECT_EQ(slots->GetSlot(""), nullptr);
}

TEST_F(SlotProviderTest, ASlotWhoseBoneIsGoneYieldsNull)
{
    // The object must be gone before the next line asks for it; no engine step runs in between.
    engine::Object::DestroyImmediate(head->GetGameObject());

    EXPECT_EQ(slots->GetSlot("Hat"), nullptr);
    EXPECT_EQ(slots->GetSlot("Weapon"), hand);
}

} // namespace
