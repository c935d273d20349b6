// Engine events as Lua sees them: obj.Name:Add(fn) / obj.Name:Remove(fn) over token-based engine::Event.
#include "engine_lua/engine_event_lua.h"

#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include "engine/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A host object whose lifetime the host decides, with an event of a plain argument and one of a shared object.
struct Beacon {
    engine::Event<int> Pulse;
    // Beacon holds the sole owner of this int, so a weak_ptr made from it expires exactly when the
    // Beacon is destroyed. The value itself is not read.
    std::shared_ptr<int> life = std::make_shared<int>();
};

// Owned through std::shared_ptr: a handler receives it co-owned.
struct Signal : std::enable_shared_from_this<Signal> {
    // The argument is a plain reference; since Signal derives from enable_shared_from_this, a
    // shared owner can be recovered from it, provided a shared_ptr already owns the Signal.
    engine::Event<Signal&> Fired;
    int value = 0;
};

} // namespace

// A specialisation must be declared in a namespace that encloses its template, which the unnamed
// one does not, so that namespace is closed here and reopened below.
template <>
struct interop::Lifetime<Beacon> {
    // Converts to a weak_ptr<const void>, so the token observes the Beacon without prolonging its
    // life.
    static std::weak_ptr<const void> Token(const Beacon& beacon) { return beacon.life; }
};

namespace {

class EngineEventLuaTest : public ::testing::Test {
protected:
    EngineEventLuaTest()
    {
        interop::Class<Beacon>(lua, "Test.Beacon").Event("Pulse", &Beacon::Pulse);
        interop::Class<Signal>(lua, "Test.Signal")
            .Property("value", &Signal::value)
            .Event("Fired", &Signal::Fired);
        // Each call of record returns a new closure, so a test must keep the result in a variable
        // to remove it later. With tag 'a' and n = 1 the closure appends "a1".
        lua.DoString("seen = {}\n"
                     "function record(tag) return function(n) seen[#seen + 1] = tag .. n end end",
                     "setup");
    }

    // Joins the calls so far with blanks. The list is not emptied, so a later expectation repeats
    // the entries of the earlier ones.
    std::string Seen()
    {
        return lua.DoString("return table.concat(seen, ' ')", "seen").front().As<std::string>();
    }

    interop::State lua;
    // Constructed before the fixture's constructor body runs, so it is in place while the classes
    // are registered and the setup chunk is executed.
    CorvaneTest::LogCapture log;
};

TEST_F(EngineEventLuaTest, AFunctionIsAddedAndRemovedByItself)
{
    auto beacon = std::make_unique<Beacon>();
    lua.Set("beacon", beacon.get());
    // Adding a twice makes two subscriptions, called in the order they were added: a, b, a.
    lua.DoString("a, b = record('a'), record('b')\n"
                 "beacon.Pulse:Add(a); beacon.Pulse:Add(b); beacon.Pulse:Add(a)",
                 "add");
    beacon->Pulse.Invoke(1);
    EXPECT_EQ(Seen(), "a1 b1 a1");

    // Each Remove takes the newest subscription of that function; a function never added is not found.
    EXPECT_TRUE(lua.DoString("return beacon.Pulse:Remove(a)", "remove").front().As<bool>());
    EXPECT_FALSE(lua.DoString("return beacon.Pulse:Remove(function() end)", "remove").front().As<bool>());
    // The run gives "a2 b2", not "b2 a2": the older a, ahead of b, is the one that stayed.
    beacon->Pulse.Invoke(2);
    EXPECT_EQ(Seen(), "a1 b1 a1 a2 b2");
    // The first Remove takes the last a and the second finds none, so the expression is true and
    // not false.
    EXPECT_TRUE(lua.DoString("return beacon.Pulse:Remove(a) and not beacon.Pulse:Remove(a)", "remove")
                    .front()
                    .As<bool>());
    beacon->Pulse.Invoke(3);
    EXPECT_EQ(Seen(), "a1 b1 a1 a2 b2 b3");
    EXPECT_EQ(beacon->Pulse.Count(), 1u);
}

TEST_F(EngineEventLuaTest, AFunctionAddedToTwoEventsIsRemovedFromOneOnly)
{
    auto first = std::make_unique<Beacon>();
    auto second = std::make_unique<Beacon>();
    lua.Set("first", first.get());
    lua.Set("second", second.get());
    // The removal has to match both the event and the function: first loses a, while the same
    // function stays subscribed to second.
    lua.DoString("a = record('a'); first.Pulse:Add(a); second.Pulse:Add(a); first.Pulse:Remove(a)", "two");
    first->Pulse.Invoke(1);
    second->Pulse.Invoke(2);
    EXPECT_EQ(Seen(), "a2");
}

TEST_F(EngineEventLuaTest, RemovalDuringDispatchSkipsTheRemovedHandlerInThatRun)
{
    auto beacon = std::make_unique<Beacon>();
    lua.Set("beacon", beacon.get());
    // once stands before b, so it removes b before the running dispatch has reached it. It also
    // removes itself while it is being called.
    lua.DoString("b = record('b')\n"
                 "function once(n) seen[#seen + 1] = 'once' .. n; beacon.Pulse:Remove(once); beacon.Pulse:Remove(b) end\n"
                 "beacon.Pulse:Add(once); beacon.Pulse:Add(b)",
                 "dispatch");
    beacon->Pulse.Invoke(1);
    beacon->Pulse.Invoke(2);
    EXPECT_EQ(Seen(), "once1");
    EXPECT_TRUE(beacon->Pulse.IsEmpty());
}

TEST_F(EngineEventLuaTest, AHostClearedEventFindsNothingToRemove)
{
    auto beacon = std::make_unique<Beacon>();
    lua.Set("beacon", beacon.get());
    lua.DoString("a = record('a'); beacon.Pulse:Add(a)", "add");
    // The host drops the subscriptions without going through Remove, so whatever Lua's side still
    // holds for a must not count as a subscription.
    beacon->Pulse.Clear();
    EXPECT_FALSE(lua.DoString("return beacon.Pulse:Remove(a)", "remove").front().As<bool>());
    lua.DoString("beacon.Pulse:Add(a)", "again");
    // A single "a1" shows that the second Add made one live subscription and that the cleared one
    // did not come back.
    beacon->Pulse.Invoke(1);
    EXPECT_EQ(Seen(), "a1");
}

TEST_F(EngineEventLuaTest, ALuaErrorInAHandlerIsLoggedAndTheOthersStillRun)
{
    auto beacon = std::make_unique<Beacon>();
    lua.Set("beacon", beacon.get());
    // The failing handler is added first, so "b1" can appear only if the dispatch goes on after
    // the error.
    lua.DoString("beacon.Pulse:Add(function() error('handler broke') end); beacon.Pulse:Add(record('b'))", "add");
    beacon->Pulse.Invoke(1);
    EXPECT_EQ(Seen(), "b1");
    // Searched as a substring, because Lua's error function puts the chunk position in front of
    // the message.
    bool logged = false;
    for (const std::string& message : log.Messages(engine::LogType::Exception))
        logged = logged || message.find("handler broke") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The event goes with its owner: nothing is called, nothing crashes, and the subscription no longer keeps the
// function alive. An event later made at the same address starts empty.
TEST_F(EngineEventLuaTest, AnOwnerDestroyedWhileLuaHoldsTheFunctionCallsNothing)
{
    auto beacon = std::make_unique<Beacon>();
    lua.Set("beacon", beacon.get());
    // The table watch holds its values weakly, so the subscription is all that keeps watch.fn
    // alive. The function a is different: a global holds it too.
    lua.DoString("a = record('a'); beacon.Pulse:Add(a)\n"
                 "watch = setmetatable({}, {__mode = 'v'})\n"
                 "watch.fn = function() end; beacon.Pulse:Add(watch.fn)",
                 "add");
    // The owner has to go before the collection, otherwise the subscription would still hold
    // watch.fn and the check below would fail.
    beacon.reset();
    lua.CollectGarbage();

    EXPECT_TRUE(lua.DoString("return watch.fn == nil", "watch").front().As<bool>());
    // Lua still has the beacon global, but using it now raises an error, which pcall turns into
    // false.
    EXPECT_TRUE(lua.DoString("return not pcall(function() return beacon.Pulse:Remove(a) end)", "gone")
                    .front()
                    .As<bool>());
    lua.DoString("a(0)", "still callable");
    EXPECT_EQ(Seen(), "a0");

    auto next = std::make_unique<Beacon>();
    lua.Set("fresh", next.get());
    EXPECT_FALSE(lua.DoString("return fresh.Pulse:Remove(a)", "fresh").front().As<bool>());
    next->Pulse.Invoke(1);
    EXPECT_EQ(Seen(), "a0");
    EXPECT_TRUE(next->Pulse.IsEmpty());
}

TEST_F(EngineEventLuaTest, AnEventOutlivingItsLuaStateCallsNothing)
{
    Beacon beacon;
    {
        // A second state, apart from the fixture's, that closes at the end of this block while
        // beacon lives on.
        interop::State closing;
        interop::Class<Beacon>(closing, "Test.Beacon").Event("Pulse", &Beacon::Pulse);
        closing.Set("beacon", &beacon);
        closing.DoString("beacon.Pulse:Add(function() end)", "add");
    }
    beacon.Pulse.Invoke(1);
    // Closing the state does not unsubscribe: the entry is still counted, but invoking it does
    // nothing and logs no exception.
    EXPECT_EQ(beacon.Pulse.Count(), 1u);
    EXPECT_EQ(log.Count(engine::LogType::Exception), 0);
}

// A handler may keep a shared object it was given: it holds it alive rather than dangling.
TEST_F(EngineEventLuaTest, ASharedArgumentIsCoOwnedByTheHandler)
{
    auto signal = std::make_shared<Signal>();
    signal->value = 7;
    lua.Set("signal", signal);
    // Lua's own reference is dropped and collected before the event fires, so kept can own the
    // Signal only through the argument it is handed.
    lua.DoString("signal.Fired:Add(function(s) kept = s end); signal = nil; collectgarbage()", "add");
    signal->Fired.Invoke(*signal);
    std::weak_ptr<Signal> watch = signal;
    // With the host's owner gone too, kept is the last one; clearing it and collecting must then
    // end the object.
    signal.reset();

    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(lua.DoString("return kept.value", "kept").front().As<int>(), 7);
    lua.DoString("kept = nil", "drop");
    lua.CollectGarbage();
    EXPECT_TRUE(watch.expired());
}

} // namespace
