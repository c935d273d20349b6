// A model made through the asset layer keeps the attachment points its document names.
#include "tests/asset/asset_test_support.h"

#include "core/slot_provider.h"

#include "engine/game_object.h"
#include "engine/transform.h"

namespace CorvaneTest {
namespace {

using Corvane::Common::SlotProvider;

// Writes a template whose slot table refers to child objects by id, instantiates it through the
// asset layer, and checks that each slot name leads to a child of the instance.
class ModelSlotsTest : public AssetWorld {
protected:
    ModelSlotsTest()
    {
        folders.shipped.Write("Assets/Res/Hero.template", R"({"name": "Hero",
            "components": [{"type": "SlotProvider", "fields": {"slots": [
                {"slotName": "Weapon", "bone": {"ref": 2}}, {"slotName": "Hat", "bone": {"ref": 3}},
                {"slotName": "Weapon", "bone": {"ref": 3}}]}}],
            "children": [{"name": "Hand", "id": 2}, {"name": "Head", "id": 3}]})");
    }
};

TEST_F(ModelSlotsTest, AnInstanceFindsItsOwnBonesByName)
{
    auto model = Assets().LoadGameObject("Hero.template");
    engine::GameObject* hero = model->Instantiate(nullptr, false);
    ASSERT_NE(hero, nullptr);
    const auto* slots = hero->GetComponent<SlotProvider>();
    ASSERT_NE(slots, nullptr);

    // Weapon is listed twice, first with id 2 (Hand) and then with id 3 (Head), so expecting Hand
    // fixes the rule that the first entry wins.
    EXPECT_EQ(slots->GetSlot("Weapon"), hero->GetTransform()->Find("Hand"));
    EXPECT_EQ(slots->GetSlot("Hat"), hero->GetTransform()->Find("Head"));
    // An unknown name gives null, and like the duplicate it must not log a warning.
    EXPECT_EQ(slots->GetSlot("Shield"), nullptr);
    EXPECT_EQ(m_log.Count(engine::LogType::Warning), 0);
    model->Dispose();
}

} // namespace
} // namespace CorvaneTest
