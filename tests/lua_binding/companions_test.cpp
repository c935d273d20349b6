// The companions of a LuaBinding: collisions, triggers, animator IK and root motion, and drags reach the binding's
// current instance, from documents and from Lua; a missing or destroyed binding gets nothing, a failing method is
// logged and the frame goes on.
#include "tests/lua/animated_hero.h"
#include "tests/lua/lua_test_support.h"

#include "lua_binding/event_component_types.h"
#include "lua_binding/lua_animator_bindings.h"
#include "lua_binding/lua_binding.h"
#include "lua_binding/lua_collision_binding.h"
#include "lua_binding/lua_drag_binding.h"

#include "core/event_instance.h"

#include "engine/engine.h"
#include "engine/events/event_system.h"
#include "engine/events/pointer_event_data.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform_utility.h"

#include <gmock/gmock.h>

using namespace Corvane;
using namespace CorvaneTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds objects from JSON documents, steps the engine and compares the lines that the Lua class
// test.Sensor writes to its trace. An engine event reaches a companion component, which passes it
// to the Lua instance of a LuaBinding, either one on the same object or one assigned to it.
// Contacts are made and ended by moving obstacles between frames, so the number and place of the
// engine steps decide which lines appear. The component types must be registered before the first
// document that names them.
class CompanionsTest : public LuaAssetHostTest {
protected:
    void SetUp() override
    {
        // The base fixture opens the catalogue and registers the Lua host, which the lines below
        // already use.
        LuaAssetHostTest::SetUp();
        RegisterLuaBindingComponentTypes();
        EventAsset::EventInstance::RegisterType();
        // TraceLines reads the global path Trace.lines, so the module has to be stored under that
        // name.
        Lua().DoString("Trace = require 'test.Trace'", "trace");
    }

    // A static box or a trigger sphere at a place.
    static engine::GameObject* Obstacle(const char* name, bool trigger, const engine::Vector3& at)
    {
        engine::GameObject* object = engine::GameObject::Create(name);
        // Placed before the collider is added, so the collider does not start at another place.
        object->GetTransform()->SetPosition(at);
        if (trigger)
            object->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
        else
            object->AddComponent<engine::BoxCollider>();
        return object;
    }

    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            engine::Engine::Step(FRAME);
    }

    void Run(const char* code) const { Lua().DoString(code, "test"); }
};

// No position is given, and the tests put their obstacles at the origin to overlap this sphere of
// radius 0.5.
constexpr const char* BALL = R"({"name": "Ball", "components": [
    {"type": "SphereCollider", "fields": {"radius": 0.5}}, {"type": "Rigidbody"},
    {"type": "LuaBinding", "fields": {"luaFile": "test.Sensor"}}, {"type": "LuaCollisionBinding"}]})";

// At 100 units a sphere of radius 0.5 no longer touches the obstacle. Moving it ends the contact
// while the object lives on, so the exit can still name it.
const engine::Vector3 FAR_AWAY(100, 0, 0);

TEST_F(CompanionsTest, CollisionsAndTriggersReachTheInstanceWithWhatWasMet)
{
    engine::GameObject* ball = InstantiateDocument("Ball.template", BALL);
    engine::GameObject* wall = Obstacle("Wall", false, engine::Vector3());
    // Each move is followed by a step of its own. Without this one the wall would be gone before
    // any contact was noticed, and there would be neither enter nor exit.
    Frames(1);
    wall->GetTransform()->SetPosition(FAR_AWAY);
    Frames(1);
    // The zone is created only after the wall has left, which keeps the two pairs of events apart.
    engine::GameObject* zone = Obstacle("Zone", true, engine::Vector3());
    Frames(1);
    zone->GetTransform()->SetPosition(FAR_AWAY);
    Frames(1);
    EXPECT_THAT(TraceLines(),
                ElementsAre("collision_enter Wall", "collision_exit Wall", "trigger_enter Zone", "trigger_exit Zone"));
    // The collision the method kept is its own copy, still readable after the contact step that made it.
    Lua().Set("ball", ball);
    EXPECT_EQ(Eval<std::string>("return ball:GetComponent('LuaBinding').LuaInstance.lastCollision.gameObject.name"),
              "Wall");
}

// Lua points the companion of a bodiless hand at the brain's binding; once that binding is destroyed the calls
// stop without an error.
TEST_F(CompanionsTest, AssignedFromLuaTheCallsGoToAnotherBindingUntilItIsDestroyed)
{
    engine::GameObject* hand = InstantiateDocument("Hand.template", R"({"name": "Hand", "components": [
        {"type": "SphereCollider", "fields": {"radius": 0.5}}, {"type": "Rigidbody"}, {"type": "LuaCollisionBinding"}]})");
    engine::GameObject* brain = InstantiateDocument("Brain.template", R"({"name": "Brain", "components": [
        {"type": "LuaBinding", "fields": {"luaFile": "test.Sensor"}}]})");
    engine::GameObject* zone = Obstacle("Zone", true, engine::Vector3());
    Frames(1); // the hand has no binding: nothing is forwarded
    Lua().Set("hand", hand);
    Lua().Set("brain", brain);
    // The zone's enter has already passed without a binding, so the exit in the next step is the
    // first event the brain can receive.
    Run("hand:GetComponent(Corvane.LuaCollisionBinding):AssignLuaBinding(brain:GetComponent('LuaBinding'))");
    zone->GetTransform()->SetPosition(FAR_AWAY);
    Frames(1);
    // Only the component is destroyed. The hand keeps pointing at it until nil is assigned below,
    // and the zone's return in between is a real contact that must go nowhere.
    engine::Object::Destroy(brain->GetComponent<LuaBinding>());
    zone->GetTransform()->SetPosition(engine::Vector3());
    Frames(2);
    Run("hand:GetComponent('LuaCollisionBinding'):AssignLuaBinding(nil)");
    // Of the three contact changes one is traced: the enter before the assignment and the one
    // after the destruction are missing.
    EXPECT_THAT(TraceLines(), ElementsAre("trigger_exit Zone"));
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0);
}

TEST_F(CompanionsTest, ADocumentMayNameTheBindingOfAnotherObject)
{
    // The ref of 1 is the id of the parent Rig. The hand has no LuaBinding of its own, so the
    // traced line can only have come through that reference.
    InstantiateDocument("Rig.template", R"({"name": "Rig", "id": 1, "components": [
        {"type": "LuaBinding", "fields": {"luaFile": "test.Sensor"}}],
        "children": [{"name": "Hand", "components": [{"type": "SphereCollider", "fields": {"radius": 0.5}},
                     {"type": "Rigidbody"}, {"type": "LuaCollisionBinding", "fields": {"binding": {"ref": 1}}}]}]})");
    Obstacle("Zone", true, engine::Vector3());
    Frames(1);
    EXPECT_THAT(TraceLines(), ElementsAre("trigger_enter Zone"));
}

TEST_F(CompanionsTest, AFailingMethodIsLoggedWithItsTracebackAndTheFrameGoesOn)
{
    engine::GameObject* ball = InstantiateDocument("Ball.template", BALL);
    engine::GameObject* zone = Obstacle("Zone", true, engine::Vector3());
    Frames(1);
    Lua().Set("ball", ball);
    // Set after the enter has arrived, so that only the exit fails.
    Run("ball:GetComponent('LuaBinding').LuaInstance.failTrigger = true");
    zone->GetTransform()->SetPosition(FAR_AWAY);
    engine::GameObject* wall = Obstacle("Wall", false, engine::Vector3());
    Frames(1); // the exit fails; the wall's enter in the same step still arrives
    wall->GetTransform()->SetPosition(FAR_AWAY);
    Frames(1);
    // The failed exit leaves no line of its own, while the wall's enter from that same step is
    // there.
    EXPECT_THAT(TraceLines(), ElementsAre("trigger_enter Zone", "collision_enter Wall", "collision_exit Wall"));
    std::vector<engine::LogEntry> failures = log.Entries();
    // Entries of other types may be present, so the list is cut down to exceptions before its size
    // is checked.
    std::erase_if(failures, [](const engine::LogEntry& e) { return e.type != engine::LogType::Exception; });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures.front().message, ::testing::HasSubstr("trigger_exit failed on purpose"));
    EXPECT_THAT(failures.front().stackTrace, ::testing::HasSubstr("Sensor.lua"));
}

TEST_F(CompanionsTest, TheAnimatorsCallbacksReachTheInstanceAndItTakesTheRootMotion)
{
    // Runs before the document is instantiated, because the document names the hero's controller.
    WriteAnimatedHero(folders.shipped);
    engine::GameObject* hero = InstantiateDocument("Hero.template", R"({"name": "Hero", "components": [
        {"type": "Animator", "fields": {"controller": {"key": "Assets/Res/Anim/Hero.controller"}}},
        {"type": "LuaBinding", "fields": {"luaFile": "test.Sensor"}},
        {"type": "LuaAnimatorIKBinding"}, {"type": "LuaAnimatorMoveBinding"}]})");
    // With root motion off the hero would stay in place anyway, and the last check would prove
    // nothing.
    hero->GetComponent<engine::Animator>()->SetApplyRootMotion(true);
    Frames(2);
    // Two frames give two pairs of lines, and in each frame the move callback comes before the IK
    // one. The last part shows the layer arriving in Lua as the integer 0. The object's name
    // carries "(Clone)" because it was instantiated from a document.
    EXPECT_THAT(TraceLines(), ElementsAre("animator_move Hero(Clone)", "animator_ik Hero(Clone) integer 0",
                                          "animator_move Hero(Clone)", "animator_ik Hero(Clone) integer 0"));
    // The Lua method took the root motion over: the animator left the transform where it was.
    EXPECT_EQ(hero->GetTransform()->GetPosition(), engine::Vector3());
}

TEST_F(CompanionsTest, DragsOfTheEventSystemReachTheInstanceWithThePointerData)
{
    // The canvas and its raycaster let the event system find the knob under the pointer; the drag
    // companion sits on the knob beside its binding.
    engine::GameObject* canvas = InstantiateDocument("Panel.template", R"({"name": "Panel", "transform": {"type": "RectTransform"},
        "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
        "children": [{"name": "Knob", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                                    "pivot": [0, 0], "sizeDelta": [100, 100]},
                      "components": [{"type": "Image"}, {"type": "LuaBinding", "fields": {"luaFile": "test.Sensor"}},
                                     {"type": "LuaDragBinding"}]}]})");
    Frames(1);
    engine::Vector2 centre;
    // The press point is asked for and not written as a number, and the test stops if there is
    // none, because all later positions are offsets from it.
    ASSERT_TRUE(engine::RectTransformUtility::ScreenCenterOf(*canvas->GetTransform()->Find("Knob")->GetGameObject(),
                                                            centre));
    engine::EventSystem& events = engine::EventSystem::Current();
    events.PointerDown(0, centre);
    events.PointerMove(0, centre + engine::Vector2(20, 0));
    events.PointerMove(0, centre + engine::Vector2(40, 0));
    events.PointerUp(0, centre + engine::Vector2(40, 0));
    // The first move, by 20, both begins the drag and counts as its first step, so it gives two
    // lines. The second move gives "drag 40", and the release at that same point gives "end_drag
    // 40".
    EXPECT_THAT(TraceLines(), ElementsAre("begin_drag 20", "drag 20", "drag 40", "end_drag 40"));
}

TEST_F(CompanionsTest, CompanionsWithoutABindingForwardNothing)
{
    WriteAnimatedHero(folders.shipped);
    // The object carries all four companions and no LuaBinding, so each of them has to cope with
    // having no target.
    engine::GameObject* lonely = InstantiateDocument("Lonely.template", R"({"name": "Lonely", "components": [
        {"type": "SphereCollider", "fields": {"radius": 0.5}}, {"type": "Rigidbody"},
        {"type": "Animator", "fields": {"controller": {"key": "Assets/Res/Anim/Hero.controller"}}},
        {"type": "LuaCollisionBinding"}, {"type": "LuaAnimatorIKBinding"}, {"type": "LuaAnimatorMoveBinding"},
        {"type": "LuaDragBinding"}]})");
    Obstacle("Zone", true, engine::Vector3());
    // The overlap with the zone and the animator's callbacks both come from these steps.
    Frames(2);
    engine::PointerEventData data(0);
    auto* drag = lonely->GetComponent<Asset::LuaDragBinding>();
    // Called directly because there is no canvas through which the event system could route a
    // pointer to this object.
    drag->OnBeginDrag(data);
    drag->OnDrag(data);
    drag->OnEndDrag(data);
    EXPECT_THAT(TraceLines(), IsEmpty());
    // The empty trace alone would not tell a quiet skip from a call that failed, so the log is
    // checked too.
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0);
}

} // namespace
