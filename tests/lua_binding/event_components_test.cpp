// Event components: configured methods and Lua listeners reached through the engine's event system, the listener
// protocol under re-entry and removal, the selectable gate, timing, toggles and routed clicks.
#include "tests/lua/lua_test_support.h"

#include "lua_binding/event_component_types.h"
#include "lua_binding/lua_binding_event_base.h"
#include "lua_binding/lua_binding_link_events.h"
#include "lua_binding/lua_binding_simple_events.h"
#include "lua_binding/lua_binding_timed_events.h"

#include "asset/asset_reference.h"
#include "asset/asset_service.h"

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/events/event_system.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/toggle.h"

#include <gmock/gmock.h>

using namespace Corvane;
using namespace Corvane::LuaBindingEvent;
using namespace CorvaneTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A shop: a canvas carrying the Tapper binding, with a "Buy" button whose click calls Tapper.onTap with 5.
constexpr const char* SHOP = R"({"name": "Shop", "id": 1, "transform": {"type": "RectTransform"},
    "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"},
                   {"type": "LuaBinding", "fields": {"luaFile": "test.Tapper"}}],
    "children": [{"name": "Buy", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                               "pivot": [0, 0], "sizeDelta": [100, 50], "anchoredPosition": [10, 10]},
                  "components": [{"type": "Image"}, {"type": "Button"}, {"type": "LuaBindingClickEvent", "fields":
                      {"clickEvent": [{"function": {"binding": {"ref": 1}, "luaMethodName": "onTap"},
                                       "param": {"type": 1, "int": 5}}]}}]}]})";

// Tests share one pattern: Lua functions are registered through the events global, a component is
// driven from C++ or by a routed pointer, and the Trace lines are compared. ElementsAre matches
// the whole list in order, so one call too many fails a test just as a missing one does.
class EventComponentsTest : public LuaAssetHostTest {
protected:
    void SetUp() override
    {
        // As the start-up's hook before the splash screen does: follow the program's event service.
        LuaBindingEventBase::OnLoad();
        LuaAssetHostTest::SetUp();
        // The shop document and the Lua chunks name components by string, such as
        // "LuaBindingClickEvent", so the types are registered before a test builds anything.
        RegisterLuaBindingComponentTypes();
        // Both names are globals on purpose. Every DoString is a chunk of its own, and a local
        // made here would be out of reach for the code that a test runs later.
        Lua().DoString("Trace = require 'test.Trace'; events = _ServiceManager.GetService(8)", "setup");
    }

    // Writes the template under Assets/Res/, loads it by its path relative to that folder and
    // publishes the instance to Lua as the global shop. Tests that need the Buy button call this
    // before they run their Lua.
    engine::GameObject* Shop()
    {
        folders.shipped.Write("Assets/Res/Shop.template", SHOP);
        m_shop = Asset::AssetService::Get()->LoadGameObject("Shop.template");
        engine::GameObject* shop = m_shop->Instantiate(nullptr, false);
        Lua().Set("shop", shop);
        return shop;
    }

    // Goes through the event system instead of calling a component, so the canvas, its raycaster
    // and the button all take part. ASSERT_TRUE needs a function returning void, and it leaves
    // only this helper: after a failure the calling test carries on without the click.
    static void Click(const engine::GameObject& target)
    {
        engine::Vector2 centre;
        // For Buy the rectangle runs from (10, 10) to (110, 60) in canvas units, since anchors and
        // pivot are at the lower left corner, which puts the centre at (60, 35) before any scaling
        // of the canvas.
        ASSERT_TRUE(engine::RectTransformUtility::ScreenCenterOf(target, centre)) << target.GetName();
        engine::EventSystem::Current().PointerDown(0, centre);
        engine::EventSystem::Current().PointerUp(0, centre);
    }

    void Run(const char* code) const { Lua().DoString(code, "test"); }

    // A member, so that the reference to the loaded template outlives Shop() and lasts as long as
    // the test.
    std::shared_ptr<Asset::AssetReference> m_shop;
};

// For each click the method configured in the document runs first, with its parameter 5, and the
// Lua listener second. The listener's data is nil because a button's click hands over no pointer
// data. The listener for "OnOther" sits on the same component and must stay silent, so the event
// name does the selecting.
TEST_F(EventComponentsTest, AClickCallsTheConfiguredMethodThenTheLuaListeners)
{
    const engine::GameObject* buy = Shop()->GetTransform()->Find("Buy")->GetGameObject();
    engine::Engine::Step(FRAME); // the click component subscribes to its button at start
    Run(R"(
        local click = shop.transform:Find("Buy").gameObject:GetComponent("LuaBindingClickEvent")
        events.AddEventListener("OnClick", click, function(data) Trace.add("listener", data) end)
        events.AddEventListener("OnOther", click, function() Trace.add("other") end)
    )");
    Click(*buy);
    // A second click shows that neither the configured call nor the listener is used up by the
    // first.
    Click(*buy);
    EXPECT_THAT(TraceLines(), ElementsAre("Tapper onTap nil 5", "listener nil", "Tapper onTap nil 5", "listener nil"));
}

TEST_F(EventComponentsTest, ANonInteractableButtonRaisesNothing)
{
    engine::GameObject* shop = Shop();
    engine::Engine::Step(FRAME);
    Run(R"(
        local click = shop.transform:Find("Buy").gameObject:GetComponent("LuaBindingClickEvent")
        events.AddEventListener("OnClick", click, function() Trace.add("listener") end)
    )");
    engine::GameObject* buy = shop->GetTransform()->Find("Buy")->GetGameObject();
    buy->GetComponent<engine::Button>()->SetInteractable(false);
    // Called directly, past the button and the event system, so the silence has to come from the
    // component's own look at its button. The empty trace covers the configured onTap as well as
    // the Lua listener.
    buy->GetComponent<LuaBindingClickEvent>()->OnClick();
    EXPECT_THAT(TraceLines(), IsEmpty());
}

// The walk goes by index and re-reads the list, so listeners may remove themselves or others and raise further
// events of the same component while it runs.
TEST_F(EventComponentsTest, ListenersKeepTheirOrderThroughRemovalsAndReentry)
{
    auto* tap = engine::GameObject::Create("Tap")->AddComponent<LuaBindingFingerClickEvent>();
    engine::PointerEventData data(0);
    Lua().Set("tap", tap);
    Lua().Set("data", &data);
    // The four names are declared together before the functions are written, so that first can
    // refer to second, and third to late, as shared upvalues. Setting late before the nested click
    // is also what ends the recursion: the inner run of third finds it set and raises nothing
    // more.
    Run(R"(
        local first, second, third, late
        first = function() Trace.add("first") events.RemoveEventListener("OnClick", tap, second) end
        second = function() Trace.add("second") end
        third = function()
            Trace.add("third")
            if not late then
                late = function() Trace.add("late") end
                events.AddEventListener("OnClick", tap, late)
                tap:OnPointerClick(data)
            end
        end
        events.AddEventListener("OnClick", tap, first)
        events.AddEventListener("OnClick", tap, second)
        events.AddEventListener("OnClick", tap, third)
        -- Added and removed before any event: never called.
        local never = function() Trace.add("never") end
        events.AddEventListener("OnClick", tap, never)
        events.RemoveEventListener("OnClick", tap, never)
    )");
    // The outer walk runs first, which removes second, and then third, which adds late and clicks
    // again. The inner walk runs first, third and late, and the outer one then goes on to late:
    // six lines, and second is in none of them.
    tap->OnPointerClick(data);
    // The nested event merged "late" into the list the outer walk is on, so the outer walk reaches it too.
    EXPECT_THAT(TraceLines(), ElementsAre("first", "third", "first", "third", "late", "late"));
}

// Two registrations share the id 7 under different names, and no event has been raised yet, so
// both are still pending when one is removed. A removal that cleared every entry with that id
// would take "OnClick" too and leave the trace empty.
TEST_F(EventComponentsTest, ARemovalMatchesNameAndIdOfAPendingRegistration)
{
    auto* tap = engine::GameObject::Create("Tap")->AddComponent<LuaBindingFingerClickEvent>();
    tap->AddEventListener("OnOther", 7);
    // The component is given only a number; the function behind it is found in the service's
    // listeners table. Filling the slot by hand lets the test choose the id.
    Run("events.listeners[7] = function() Trace.add('seven') end");
    tap->AddEventListener("OnClick", 7);
    tap->RemoveEventListener("OnOther", 7);
    engine::PointerEventData data(0);
    tap->OnPointerClick(data);
    EXPECT_THAT(TraceLines(), ElementsAre("seven"));
}

TEST_F(EventComponentsTest, ALongPressIsALongTapAndAQuickOneAClick)
{
    engine::GameObject* object = engine::GameObject::Create("Long");
    auto* longTap = object->AddComponent<LuaBindingClickLongTapEvent>();
    Lua().Set("longTap", longTap);
    Run(R"(
        events.AddEventListener("OnLongTap", longTap, function() Trace.add("long") end)
        events.AddEventListener("OnClick", longTap, function(data) Trace.add("click", data ~= nil) end)
    )");
    engine::PointerEventData data(0);
    engine::Engine::Step(0.1f);
    longTap->OnPointerDown(data);
    // Twelve steps of 0.1 s hold the press for about 1.2 s, the second press below lasts about 0.3
    // s. The test leaves the long-tap time at its default and so depends on it lying between the
    // two.
    for (int i = 0; i < 12; ++i)
        engine::Engine::Step(0.1f);
    // This release must add nothing: a press that has already counted as a long tap does not end
    // as a click too.
    longTap->OnPointerUp(data);
    longTap->OnPointerDown(data);
    for (int i = 0; i < 3; ++i)
        engine::Engine::Step(0.1f);
    longTap->OnPointerUp(data);
    EXPECT_THAT(TraceLines(), ElementsAre("long", "click true"));
}

TEST_F(EventComponentsTest, AToggleReportsRealChangesWithItsState)
{
    engine::GameObject* object = engine::GameObject::Create("Sound");
    // The object stays inactive until both components are on it, so they become active together
    // and the event component has its toggle from the start.
    object->SetActive(false);
    auto* toggle = object->AddComponent<engine::Toggle>();
    auto* check = object->AddComponent<LuaBindingToggleEvent>();
    object->SetActive(true);
    Lua().Set("check", check);
    Run("events.AddEventListener('OnCheck', check, function(on) Trace.add('check', on) end)");
    // The toggle starts switched on, so the first call is a change and reports false. The second
    // sets the same value and reports nothing, and the third reports true.
    toggle->SetIsOn(false);
    toggle->SetIsOn(false);
    toggle->SetIsOn(true);
    // Not interactable: the toggle's own change raises nothing.
    toggle->SetInteractable(false);
    toggle->SetIsOn(false);
    EXPECT_THAT(TraceLines(), ElementsAre("check false", "check true"));
}

TEST_F(EventComponentsTest, ARoutedClickReachesTheReceiverAboveUntilItIsMovedAway)
{
    engine::GameObject* list = engine::GameObject::Create("List");
    auto* receiver = list->AddComponent<LuaBindingUpwardEventReceiver>();
    engine::GameObject* row = engine::GameObject::Create("Row", list->GetTransform());
    auto* routed = row->AddComponent<UpwardClickEvent>();
    engine::Engine::Step(FRAME);
    Lua().Set("receiver", receiver);
    Run("events.AddEventListener('OnClick', receiver, function(data) Trace.add('routed', data ~= nil) end)");
    engine::PointerEventData data(0);
    routed->OnPointerClick(data);
    // With the row detached, no receiver is above it any more. One remembered from the first click
    // would still get the second and add another line.
    row->GetTransform()->SetParent(nullptr);
    routed->OnPointerClick(data);
    EXPECT_THAT(TraceLines(), ElementsAre("routed true"));
}

// One component gets both enters, with the platform switched in between, so the platform has to be
// looked at when the event arrives and not once at creation. The first enter relies on the test
// starting on a platform that is not mobile.
TEST_F(EventComponentsTest, EnterAndExitAreRaisedOnlyOffMobilePlatforms)
{
    auto* hover = engine::GameObject::Create("Hover")->AddComponent<LuaBindingEnterLeaveEvent>();
    Lua().Set("hover", hover);
    Run("events.AddEventListener('OnEnter', hover, function() Trace.add('enter') end)");
    engine::PointerEventData data(-1);
    hover->OnPointerEnter(data);
    engine::Application::SetPlatform(engine::Platform::Android);
    hover->OnPointerEnter(data);
    EXPECT_THAT(TraceLines(), ElementsAre("enter"));
}

} // namespace

namespace {

// What a game reaches of the controls and of the event components' own settings, written as its Lua would.
TEST_F(EventComponentsTest, ControlsAndEventSettingsAreUsedFromLua)
{
    engine::PointerEventData data(-1);
    Lua().Set("data", &data);
    // Components are added both by type value, as Engine.Button, and by name, as "Toggle"; both
    // forms have to work.
    Run(R"(
        local go = Engine.GameObject.Create("Controls")
        local button = go:AddComponent(Engine.Button)
        button.onClick:Add(function() Trace.add("clicked") end)
        local toggle = Engine.GameObject.Create("Sound"):AddComponent("Toggle")
        toggle.onValueChanged:Add(function(on) Trace.add("toggled", on) end)
        toggle.isOn = false
        local group = go:AddComponent(Engine.CanvasGroup)
        group.alpha = 0.5
        button.interactable = false
        local longTap = go:AddComponent("LuaBindingClickLongTapEvent")
        longTap.LongTapTime = 2
        local hold = go:AddComponent("LuaBindingPressAndHoldEvent")
        hold.Pressed = true
        hold.Pressed = false
        local collider = go:AddComponent(Engine.BoxCollider)
        collider.isTrigger = true
        Trace.add("settings", group.alpha, button.interactable, longTap.LongTapTime, longTap.ScrollRect == nil,
                  hold.Pressed, collider.isTrigger, data.pointerId, data.dragging,
                  Corvane.LuaBindingEvent.LuaBindingEventBase.BindEvent == events.AddEventListener)
        -- On an object of its own: the button above is switched off, and would silence it.
        local link = Engine.GameObject.Create("Text"):AddComponent("LuaBindingTextLinkEvent")
        events.AddEventListener("OnLink", link, function(id) Trace.add("link", id) end)
        link:OnPointerMove(data)
    )");
    // The integer 2 given to LongTapTime comes back as 2.0, because the setting is a float on the
    // native side. The pointer move raises OnLink even with no link to name, so the listener gets
    // nil for the id.
    EXPECT_THAT(TraceLines(), ElementsAre("toggled false", "settings 0.5 false 2.0 true false true -1 false true",
                                          "link nil"));
}

} // namespace
