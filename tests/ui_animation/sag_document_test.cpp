// State-action groups and their controls read from object templates: kinds kept, handles of each copy re-pointed to
// the copy's own objects, and bad entries failing the load with a message that names them.
#include "tests/ui_animation/sag_test_support.h"

#include "tests/support/game_folder.h"

#include "ui_animation/toggle_sag.h"
#include "ui_animation/ui_animation_component_types.h"

#include "engine/catalog/catalog.h"
#include "engine/documents/instantiate.h"
#include "engine/engine.h"

#include <string>

using namespace CorvaneTest;
using Corvane::StateActionGroup::ToggleSAG;
using engine::Catalog;
using engine::CatalogHandle;
using engine::CatalogStatus;
using engine::GameObject;

namespace {

// Writes an object template to a file, loads it through the catalog and checks either the copies
// made from it or the error it fails with. Records builds the record list of one state, so that
// SOUND_TOGGLE can show its "Check" child in "On" and hide it in "Off". The component types have
// to be registered before a load, which the fixture's constructor sees to, and Load returns when
// the handle has finished, whether it succeeded or failed.
std::string Records(bool active)
{
    return R"([{"type": "GameObjectActiveBehaviourData", "targetId": 1, "active": )" + std::string(active ? "true" : "false") + "}]";
}

// Two kinds of number meet here. "ref" points at the "id" of a component or object, so 2 is the
// SAG and 10 the child, which comes later in the text. "targetId" 1 instead matches the behaviour
// whose "Id" is 1.
const std::string SOUND_TOGGLE = R"({"name": "Sound", "components": [
    {"type": "SAG", "id": 2, "fields": {
        "Behaviours": [{"type": "GameObjectActiveBehaviour", "Id": 1, "GOToActive": {"ref": 10}}],
        "DataGroups": [{"StateName": "On", "DataArray": )" + Records(true) + R"(},
                       {"StateName": "Off", "DataArray": )" + Records(false) + R"(}]}},
    {"type": "ToggleSAG", "fields": {"isOn": false, "onOffSAG": {"ref": 2}}}],
    "children": [{"name": "Check", "id": 10}]})";

class SagDocumentTest : public ::testing::Test {
protected:
    SagDocumentTest() { Corvane::RegisterUiAnimationComponentTypes(); }

    // Every call overwrites the same path, and a failed load is returned like any other, so
    // callers check the status before they use the result.
    CatalogHandle Load(const std::string& document)
    {
        folder.Write("Assets/Res/UI/Toggle.template", document);
        CatalogHandle handle = Catalog::LoadAssetAsync<GameObject>("Assets/Res/UI/Toggle.template");
        handle.WaitForCompletion();
        return handle;
    }

    GameFolder folder;
    LogCapture log;
};

TEST_F(SagDocumentTest, EachCopyShowsItsOwnObjects)
{
    CatalogHandle handle = Load(SOUND_TOGGLE);
    ASSERT_EQ(handle.Status(), CatalogStatus::Succeeded) << handle.Error();
    GameObject* original = handle.Result<GameObject>();
    GameObject* first = engine::Instantiate(*original);
    GameObject* second = engine::Instantiate(*original);
    // The first frame shows the toggles' value, off, which hides "Check" in both copies.
    engine::Engine::Step(FRAME);

    auto* firstToggle = first->GetComponent<ToggleSAG>();
    ASSERT_NE(firstToggle, nullptr);
    EXPECT_EQ(firstToggle->GetOnOffSAG(), first->GetComponent<SAG>());
    // Only the first copy's child comes back. The original's child was not hidden by the frame
    // above, as it would have been had the copies kept pointing into the template.
    firstToggle->SetIsOn(true);
    EXPECT_TRUE(first->GetTransform()->Find("Check")->GetGameObject()->IsActiveSelf());
    EXPECT_FALSE(second->GetTransform()->Find("Check")->GetGameObject()->IsActiveSelf());
    EXPECT_TRUE(original->GetTransform()->Find("Check")->GetGameObject()->IsActiveSelf());

    // Deep copies: the behaviours and records of a copy are its own.
    const SAG* fromTemplate = original->GetComponent<SAG>();
    const SAG* copy = second->GetComponent<SAG>();
    // The sizes are asserted because the lines below index into the lists.
    ASSERT_EQ(copy->Behaviours.size(), 1U);
    ASSERT_EQ(copy->DataGroups.size(), 2U);
    // These compare addresses, not contents: equal pointers would mean that a change to one copy
    // shows in the template.
    EXPECT_NE(copy->Behaviours[0], fromTemplate->Behaviours[0]);
    EXPECT_NE(copy->DataGroups[0], fromTemplate->DataGroups[0]);
    EXPECT_NE(copy->DataGroups[0]->DataArray[0], fromTemplate->DataGroups[0]->DataArray[0]);
    EXPECT_EQ(copy->DataGroups[1]->StateName, "Off");
    EXPECT_EQ(log.Count(engine::LogType::Warning) + log.Count(engine::LogType::Error), 0);
}

TEST_F(SagDocumentTest, ABadEntryFailsTheLoadNamingIt)
{
    struct Case {
        const char* entry;
        const char* mentions;
    };
    // Behaviours and records have separate sets of kinds: "GameObjectActiveBehaviour" is accepted
    // under "Behaviours" but refused in a "DataArray", where the kind ends in "Data".
    const Case cases[] = {
        {R"("Behaviours": [{"type": "SpinBehaviour", "Id": 1}])", "\"SpinBehaviour\" is no kind"},
        {R"("Behaviours": [{"Id": 1}])", "\"type\" member"},
        {R"("Behaviours": [{"type": "GameObjectActiveBehaviour", "Id": "one"}])", "Id"},
        {R"("DataGroups": [{"StateName": "On", "DataArray": [{"type": "GameObjectActiveBehaviour"}]}])",
         "\"GameObjectActiveBehaviour\" is no kind"},
        {R"("DataGroups": [{"StateName": 3}])", "StateName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The entry becomes the sole content of the SAG's fields; the closing text ends the
        // fields, the component, the list and the document.
        CatalogHandle handle = Load(std::string(R"({"components": [{"type": "SAG", "fields": {)") + c.entry + "}}]}");
        EXPECT_EQ(handle.Status(), CatalogStatus::Failed);
        EXPECT_NE(handle.Error().find(c.mentions), std::string::npos) << handle.Error();
        // The next case loads a different document from the same path, so this handle is given
        // back first.
        handle.Release();
    }
}

TEST_F(SagDocumentTest, AnUnknownFieldOfABehaviourIsAWarning)
{
    CatalogHandle handle = Load(R"({"components": [{"type": "SAG", "fields": {
        "Behaviours": [{"type": "GameObjectActiveBehaviour", "Id": 1, "Speed": 2}]}}]})");
    // Unlike a bad kind or a value of the wrong type, a surplus field leaves the load successful.
    EXPECT_EQ(handle.Status(), CatalogStatus::Succeeded) << handle.Error();
    EXPECT_EQ(log.CountContaining(engine::LogType::Warning, "Speed"), 1);
}

} // namespace
