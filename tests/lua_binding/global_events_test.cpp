// Global events by name, and event assets handed to configured Lua functions and to Lua callbacks: raised by Lua,
// by the animator's clip events and by trigger contacts.
#include "tests/lua/animated_hero.h"
#include "tests/lua/lua_test_support.h"

#include "lua_binding/event_callback_receiver.h"
#include "lua_binding/event_component_types.h"
#include "lua_binding/lua_binding.h"
#include "lua_binding/lua_global_event.h"
#include "lua_binding/trigger_event_receiver.h"

#include "core/errors.h"
#include "core/event_instance.h"

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

#include <gmock/gmock.h>

using namespace Corvane;
using namespace CorvaneTest;
using Corvane::EventAsset::EventInstance;
using Corvane::LuaBindingEvent::LuaEmmyFunction;
using Corvane::LuaBindingEvent::LuaGlobalEvent;
using Corvane::LuaBindingEvent::AnimationEvent::EventCallbackReceiver;
using Corvane::LuaBindingEvent::AnimationEvent::TriggerEventReceiver;
using ::testing::ElementsAre;

namespace {

// Holds one receiver and two separate event assets, "hit" and "miss", which Lua sees as globals.
// Most tests here raise them with OnEvent from C++ and read from the trace which callbacks ran and
// in which order; the two names show what lasts from one dispatch to the next.
class GlobalEventsTest : public LuaAssetHostTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as every line below needs its Lua state or its engine.
        LuaAssetHostTest::SetUp();
        Lua().DoString("Trace = require 'test.Trace'", "trace");
        m_receiver = engine::GameObject::Create("Receiver")->AddComponent<EventCallbackReceiver>();
        m_hit.SetEventName("hit");
        m_miss.SetEventName("miss");
        Lua().Set("receiver", m_receiver);
        Lua().Set("hit", &m_hit);
        Lua().Set("miss", &m_miss);
    }

    void Run(const char* code) const { Lua().DoString(code, "test"); }

    EventCallbackReceiver* m_receiver = nullptr;
    EventInstance m_hit;
    EventInstance m_miss;
};

// A second Register for a taken name is an error, which pcall turns into a false result and a
// message, while removing an unknown name is only logged. Dispatch sends the component's
// EventContent, and DispatchWithParam sends its argument in place of it.
TEST_F(GlobalEventsTest, AGlobalNameHasOneCallbackAndComponentsFireIt)
{
    Run(R"(
        local GlobalEvent = Corvane.LuaBindingEvent.LuaGlobalEvent
        GlobalEvent.Register("OpenShop", function(content) Trace.add("OpenShop", content) end)
        local ok, message = pcall(GlobalEvent.Register, "OpenShop", function() end)
        Trace.add("twice", ok, message:find("already been added", 1, true) ~= nil)
        GlobalEvent.UnRegister("Never")
    )");
    auto* event = engine::GameObject::Create("Button")->AddComponent<LuaGlobalEvent>();
    event->EventName = "OpenShop";
    event->EventContent = "weapons";
    event->Dispatch();
    event->DispatchWithParam("armour");
    // A name without a callback is passed over quietly: no exception and no trace line.
    LuaGlobalEvent::Trigger("Unknown", "x");
    Run("Corvane.LuaBindingEvent.LuaGlobalEvent.UnRegister('OpenShop')");
    // After UnRegister the component still holds the name but reaches nobody; otherwise a third
    // "OpenShop" line would follow.
    event->Dispatch();

    EXPECT_THAT(TraceLines(), ElementsAre("twice false true", "OpenShop weapons", "OpenShop armour"));
    EXPECT_EQ(log.Count(engine::LogType::Log, "UnRegister Never is already Removed"), 1);
}

// The return value decides whether a callback stays. The first returns true and is dropped after
// "hit"; the second returns nothing and hears "miss" as well.
TEST_F(GlobalEventsTest, ACallbackThatReturnsTrueHearsThisEventOnly)
{
    Run(R"(
        receiver:AddLuaCallback(function(e) Trace.add("once", e.EventName) return true end)
        receiver:AddLuaCallback(function(e) Trace.add("always", e.EventName) end)
    )");
    m_receiver->OnEvent(&m_hit);
    m_receiver->OnEvent(&m_miss);
    EXPECT_THAT(TraceLines(), ElementsAre("once hit", "always hit", "always miss"));
}

// Both kinds of change wait for the end of the dispatch: during "hit" the removed callback is
// still called and the added one is not yet. At "miss" it is the other way round. The first
// callback adds yet another one during "miss", which no later event reaches.
TEST_F(GlobalEventsTest, ARemovalDuringADispatchTakesEffectAfterIt)
{
    // The function is kept in a local because removal has to be given the same function value that
    // was added; a second closure with the same text would be a different one.
    Run(R"(
        local second = function(e) Trace.add("second", e.EventName) end
        receiver:AddLuaCallback(function(e)
            Trace.add("first", e.EventName)
            receiver:RemoveLuaCallback(second)
            receiver:AddLuaCallback(function(e) Trace.add("added", e.EventName) end)
        end)
        receiver:AddLuaCallback(second)
    )");
    m_receiver->OnEvent(&m_hit);
    m_receiver->OnEvent(&m_miss);
    EXPECT_THAT(TraceLines(), ElementsAre("first hit", "second hit", "first miss", "added miss"));
}

TEST_F(GlobalEventsTest, AReenteringOrFailingDispatchLeavesTheReceiverUsable)
{
    Run(R"(
        local nested = false
        receiver:AddLuaCallback(function(e)
            Trace.add("outer", e.EventName)
            if not nested then
                nested = true
                receiver:OnEvent(miss)
            end
            return e.EventName == "miss"
        end)
        receiver:AddLuaCallback(function(e)
            assert(e.EventName ~= "hit", "broken listener")
            Trace.add("second", e.EventName)
        end)
    )");
    // The first callback traces "hit" and raises "miss" inside it, which runs both callbacks and
    // asks for the first one's removal. Back in "hit", the second callback fails its assert before
    // it can trace. The error does not come out of OnEvent, or the test would end here.
    m_receiver->OnEvent(&m_hit);
    // The nested "miss" asked for the first callback's removal: it is gone once the outer dispatch ended, although
    // the outer one failed.
    m_receiver->OnEvent(&m_miss);
    EXPECT_THAT(TraceLines(), ElementsAre("outer hit", "outer miss", "second miss", "second miss"));
    // The failed assert is logged once; the two "miss" runs of the same callback pass it.
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
}

TEST_F(GlobalEventsTest, ConfiguredFunctionsCallTheInstanceMethodOrAGlobalOne)
{
    engine::GameObject* bound = engine::GameObject::Create("Tapper");
    // The object is inactive while the binding is set up, so that LuaFile is already filled in
    // when the component becomes active.
    bound->SetActive(false);
    auto* binding = bound->AddComponent<LuaBinding>();
    binding->LuaFile = "test.Tapper";
    bound->SetActive(true);
    Run("Handlers = { onE = function(e) Trace.add('global', e.EventName) end }");

    // An entry is an event together with a function. This one names a method on the instance
    // behind a binding; the next one has no binding and sets GlobalMethod, so its dotted name is
    // looked up from the Lua globals.
    EventCallbackReceiver::EventInstanceEmmyFunction method;
    method.Event = engine::Ref<EventInstance>(&m_hit);
    method.Function.Binding = engine::Ref<LuaBinding>(binding);
    method.Function.LuaMethodName = "onEvent";
    EventCallbackReceiver::EventInstanceEmmyFunction global;
    global.Event = engine::Ref<EventInstance>(&m_hit);
    global.Function.LuaMethodName = "Handlers.onE";
    global.Function.GlobalMethod = true;
    // The order in the list is the order of the calls, so the instance method is traced before the
    // global function each time.
    m_receiver->Callbacks.push_back(method);
    m_receiver->Callbacks.push_back(global);

    m_receiver->OnEvent(&m_hit);
    m_receiver->OnEvent(&m_hit);
    // Neither entry is configured for this event, so the trace stays at the four lines of the two
    // "hit" dispatches.
    m_receiver->OnEvent(&m_miss);
    // The instance method gets the instance only.
    EXPECT_THAT(TraceLines(), ElementsAre("Tapper onEvent 0", "global hit", "Tapper onEvent 0", "global hit"));
}

TEST_F(GlobalEventsTest, ABrokenReferenceFailsWithItsMessage)
{
    struct Case {
        const char* method;
        bool global;
        const char* message;
    };
    // In order: an instance method without a binding, a global function with an empty name, and a
    // global name that leads to nothing.
    for (const Case& c : {Case{"onEvent", false, "Event lua binding is null"},
                          Case{"", true, "Binding  method is null"},
                          Case{"Handlers.none", true, "Can not find method Handlers.none, Binding : "}}) {
        LuaEmmyFunction function;
        function.LuaMethodName = c.method;
        function.GlobalMethod = c.global;
        // An Invoke that returns normally runs into ADD_FAILURE, and an exception of another type
        // leaves the loop and fails the test. The texts are compared in full, so the double space
        // in the second message and the space after the colon in the third both count.
        try {
            function.Invoke(&m_hit);
            ADD_FAILURE() << c.message;
        } catch (const InvalidOperationException& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// A clip's event "OnEvent" carrying an event asset reaches the receiver on the animator's object: the entry
// configured for that asset in the document, then the Lua callback.
TEST_F(GlobalEventsTest, AnAnimationEventCarryingAnEventAssetReachesTheReceiver)
{
    // Both registrations come before the document is instantiated, since it names its component
    // types by string and refers to an event asset by key.
    RegisterLuaBindingComponentTypes();
    EventInstance::RegisterType();
    WriteAnimatedHero(folders.shipped);
    Lua().Set("hero", InstantiateDocument("Hero.template", R"({"name": "Hero", "components": [
        {"type": "Animator", "fields": {"controller": {"key": "Assets/Res/Anim/Hero.controller"}}},
        {"type": "EventCallbackReceiver", "fields": {"callbacks": [{"event": {"key": "Assets/Res/Anim/Hit.asset"},
            "function": {"luaMethodName": "Handlers.onE", "globalMethod": true}}]}}]})"));
    // Handlers is created only after the hero has been instantiated, so the configured name
    // "Handlers.onE" cannot have been resolved while the document was being read.
    Run(R"(
        Handlers = { onE = function(e) Trace.add("configured", e.EventName) end }
        hero:GetComponent("EventCallbackReceiver"):AddLuaCallback(function(e) Trace.add("lua", e.EventName, e.Value) end)
    )");
    for (int i = 0; i < 40; ++i) // 0.67 s: the event at 0.5 s passes once
        engine::Engine::Step(FRAME);
    EXPECT_THAT(TraceLines(), ElementsAre("configured hit", "lua hit 3"));
    EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
}

TEST_F(GlobalEventsTest, AnAnimationEventWithoutAnEventAssetIsAWarning)
{
    // The clip and the controller are locals whose addresses are handed on, so all the stepping
    // has to happen before this test returns.
    engine::AnimationClip clip;
    clip.SetLength(1.0f);
    // Only the time and the function name are set. The event asset stays unset, which is the case
    // under test.
    engine::AnimationEvent event;
    event.time = 0.1f;
    event.functionName = "OnEvent";
    clip.AddEvent(event);
    engine::AnimatorController controller;
    engine::AnimatorControllerLayer layer;
    layer.name = "Base Layer";
    layer.states.push_back({"Idle", engine::Ref<engine::AnimationClip>(&clip), 1.0f, {}});
    // The list takes a copy, so the layer has to be complete, with its state and clip, before this
    // line.
    controller.Layers().push_back(layer);
    m_receiver->GetGameObject()->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(&controller);
    Run("receiver:AddLuaCallback(function(e) Trace.add('lua', e) end)");
    // Ten frames of a sixtieth of a second come to about 0.17 s: past the event at 0.1 s and well
    // short of the clip's end at 1 s, so it fires once and gives one warning.
    for (int i = 0; i < 10; ++i)
        engine::Engine::Step(FRAME);
    // The callback is left out altogether; it is not called with nil.
    EXPECT_EQ(TraceLines().size(), 0u);
    EXPECT_EQ(log.Count(engine::LogType::Warning, "An animation event \"OnEvent\" of Receiver carries no event asset."), 1);
}

// Each trigger contact reaches the Lua callbacks as the receiver's "enter" or "leave" event with the collider met;
// in one contact step the exits come before the enters.
TEST_F(GlobalEventsTest, TriggerContactsReachTheLuaCallbacksAsEnterAndLeave)
{
    engine::GameObject* sensor = engine::GameObject::Create("Sensor");
    sensor->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
    sensor->AddComponent<engine::Rigidbody>();
    Lua().Set("triggers", sensor->AddComponent<TriggerEventReceiver>());
    // Each line carries the event's name, the object met and what getmetatable gives for the
    // event, which is its full type name.
    Run(R"(
        triggers:AddLuaCallback(function(e)
            Trace.add(e.EventName, e.Other.gameObject.name, getmetatable(e))
        end)
    )");
    // Positions the object before adding the collider, so the collider never exists anywhere but
    // at the place asked for.
    const auto rock = [](const char* name, const engine::Vector3& at) {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->GetTransform()->SetPosition(at);
        return object->AddComponent<engine::BoxCollider>()->GetGameObject();
    };
    engine::GameObject* first = rock("Rock", engine::Vector3());
    engine::Engine::Step(FRAME);
    // Both changes are made before the next step, so that one contact step has an exit and an
    // enter to report. Rock leaves the sensor at the origin and Pebble appears there.
    first->GetTransform()->SetPosition(engine::Vector3(50, 0, 0));
    rock("Pebble", engine::Vector3());
    engine::Engine::Step(FRAME);
    const std::string kind = "Corvane.LuaBindingEvent.AnimationEvent.TriggerEventReceiver.ColliderTriggerEvent";
    EXPECT_THAT(TraceLines(), ElementsAre("enter Rock " + kind, "leave Rock " + kind, "enter Pebble " + kind));
}

} // namespace
