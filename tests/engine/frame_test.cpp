// The frame loop: the order of its ten steps, changes made during a pass, and failures that stop nothing else.
#include "engine/application.h"
#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/time.h"

#include "tests/engine/engine_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <stdexcept>
#include <thread>

using namespace engine;
using enginetest::Filter;
using enginetest::Journal;
using CorvaneTest::LogCapture;
using enginetest::Recorder;

namespace {

// Steps the engine by hand and compares the order in which callbacks write to a shared journal.
// Recorders note their lifecycle callbacks, while pumps, animations, renders, log listeners and
// routines push entries of their own, so one comparison covers the order across different kinds of
// work. Awake and OnEnable run as soon as a recorder is added, but Start waits for the next step.
// Many tests therefore step once to get Start out of the way, clear the journal, and then step
// again to look at a settled frame.
Routine NoteAfterNextFrame(Journal& journal)
{
    co_await WaitForNextFrame{};
    journal.push_back("routine.NextFrame");
}

// The routine holds only a reference to the journal while suspended, so the journal must outlive
// it.
Routine NoteAtEndOfFrame(Journal& journal)
{
    co_await WaitForEndOfFrame{};
    journal.push_back("routine.EndOfFrame");
}

// The tag names the object and also prefixes its journal entries. The recorder keeps a pointer to
// the journal, which must live as long as the recorder writes to it.
Recorder* AddRecorder(Journal& journal, const std::string& tag)
{
    return GameObject::Create(tag)->AddComponent<Recorder>(journal, tag);
}

} // namespace

TEST(Frame, TheTenStepsRunInTheirOrder)
{
    Journal journal;
    Recorder* r = AddRecorder(journal, "r");
    Recorder* victim = AddRecorder(journal, "victim");
    // Uses up Start for r and victim and brings the frame count to 1, so the step under test shows
    // only fresh.Start and frame 2.
    Engine::Step(0.1f);

    Recorder* fresh = AddRecorder(journal, "fresh");
    (void)fresh;
    // Noting the frame count shows that time has already moved on when the pumps run.
    Engine::AddPump([&] { journal.push_back("pump@" + std::to_string(Time::GetFrameCount())); });
    Engine::AddAnimation([&] { journal.push_back("animation"); });
    Engine::AddRender([&] { journal.push_back("render"); });
    const auto listener = Log::AddMainThreadListener([&](const LogEntry& e) { journal.push_back("log:" + e.message); });
    // Joined before the step, so the warning is already waiting when the frame begins. The
    // listener then writes to the journal on the main thread, never alongside the worker.
    std::thread([] { Log::Warning("from a worker"); }).join();
    r->StartCoroutine(NoteAfterNextFrame(journal));
    r->StartCoroutine(NoteAtEndOfFrame(journal));
    // Runs before victim's turn in the same pass, so victim gets no LateUpdate, although its
    // OnDisable and OnDestroy come only at the end of the frame.
    r->onLateUpdate = [victim](Recorder&) { Object::Destroy(victim->GetGameObject()); };
    // Drops the entries of the first step and of adding fresh, leaving only what the next step
    // writes.
    journal.clear();

    Engine::Step(0.1f);
    Log::RemoveMainThreadListener(listener);

    EXPECT_EQ(journal, (Journal{
                           "pump@2",               // 1 time, 2 pumps
                           "log:from a worker",    // 2 main-thread log delivery
                           "fresh.Start",          // 3
                           "r.Update",             // 4, creation order
                           "victim.Update",        //
                           "fresh.Update",         //
                           "routine.NextFrame",    // 5
                           "animation",            // 6
                           "r.LateUpdate",         // 7; victim is destroyed here
                           "fresh.LateUpdate",     //
                           "render",               // 8
                           "routine.EndOfFrame",   // 9
                           "victim.OnDisable",     // 10 deferred destroys
                           "victim.OnDestroy",     //
                       }));
}

TEST(Frame, BehaviourCreatedDuringUpdateUpdatesFromTheNextFrame)
{
    Journal journal;
    Recorder* r = AddRecorder(journal, "r");
    Engine::Step(0.1f);
    r->onUpdate = [&journal](Recorder& self) {
        AddRecorder(journal, "late");
        // Adds just one late recorder; without this, the next step would add another.
        self.onUpdate = nullptr;
    };
    journal.clear();
    Engine::Step(0.1f);
    // Awake and OnEnable run inside AddComponent, in the middle of r's Update. The new recorder
    // joins neither the rest of this Update pass nor this frame's LateUpdate.
    EXPECT_EQ(journal, (Journal{"r.Update", "late.Awake", "late.OnEnable", "r.LateUpdate"}));
    journal.clear();
    Engine::Step(0.1f);
    EXPECT_EQ(journal, (Journal{"late.Start", "r.Update", "late.Update", "r.LateUpdate", "late.LateUpdate"}));
}

TEST(Frame, DestroyDuringUpdateDeferredOrImmediate)
{
    struct Case {
        bool immediate;
        Journal expected;
    };
    // Either way middle misses its Update, since it already counts as destroyed when its turn
    // comes. Only the moment of OnDisable and OnDestroy differs: at the end of the frame, or
    // inside first's Update.
    const std::vector<Case> cases = {
        {false, {"first.Update", "last.Update", "first.LateUpdate", "last.LateUpdate", "middle.OnDisable",
                 "middle.OnDestroy"}},
        {true, {"first.Update", "middle.OnDisable", "middle.OnDestroy", "last.Update", "first.LateUpdate",
                "last.LateUpdate"}},
    };
    for (const Case& c : cases) {
        Journal journal;
        Recorder* first = AddRecorder(journal, "first");
        Recorder* middle = AddRecorder(journal, "middle");
        AddRecorder(journal, "last");
        Engine::Step(0.1f);
        // A Ref reads as false once its object is destroyed, even while the teardown is still
        // pending.
        Ref<GameObject> target(middle->GetGameObject());
        first->onUpdate = [&](Recorder&) {
            c.immediate ? Object::DestroyImmediate(target.Get()) : Object::Destroy(target.Get());
            EXPECT_FALSE(target) << "reads destroyed at once";
        };
        journal.clear();
        Engine::Step(0.1f);
        EXPECT_EQ(journal, c.expected) << (c.immediate ? "immediate" : "deferred");
        // The recorders of this case use locals of this loop pass, so the scene change and a step
        // come before those locals end.
        SceneManager::LoadScene("next", nullptr);
        Engine::Step(0.1f);
    }
}

TEST(Frame, DestroyingEveryBehaviourDuringAPassIsSafe)
{
    Journal journal;
    std::vector<Ref<GameObject>> objects;
    for (int i = 0; i < 5; ++i)
        objects.emplace_back(AddRecorder(journal, fmt::format("b{}", i))->GetGameObject());
    Engine::Step(0.1f);
    // The middle one of five destroys them all, itself included, while the pass is still going
    // over them. b3 and b4 must then be skipped, and b2 must be destroyed only once although its
    // own callback is running.
    objects[2]->GetComponent<Recorder>()->onUpdate = [&](Recorder&) {
        for (const Ref<GameObject>& object : objects)
            Object::DestroyImmediate(object.Get());
    };
    journal.clear();
    Engine::Step(0.1f);
    EXPECT_EQ(Filter(journal, "b3.Update").size(), 0u);
    EXPECT_EQ(Filter(journal, "b0.OnDestroy").size(), 1u);
    EXPECT_EQ(Filter(journal, "b2.OnDestroy").size(), 1u);
    EXPECT_EQ(Filter(journal, "b0.LateUpdate").size(), 0u);
    // Steps once more to show that the frame loop still works with every recorder gone.
    Engine::Step(0.1f);
}

struct ThrowCase {
    // Also used as the test's name suffix, so it must be unique and hold only characters allowed
    // in a test name.
    const char* place;
    std::string message;
    // Makes something throw, given the behaviour that may; returns what undoes it.
    std::function<std::function<void()>(Recorder&)> arm;
};

class FrameThrow : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(FrameThrow, IsLoggedAtExceptionLevelAndTheFrameGoesOn)
{
    const ThrowCase& c = GetParam();
    Journal journal;
    LogCapture log;
    Recorder* thrower = AddRecorder(journal, "thrower");
    Recorder* after = AddRecorder(journal, "after");
    const std::function<void()> undo = c.arm(*thrower);
    // Registered after the case is armed, so in the render case it comes after the throwing
    // callback and shows that the rest of the list still runs.
    const CallbackToken render = Engine::AddRender([&journal] { journal.push_back("render.after"); });
    Engine::Step(0.1f);
    // The second step shows that a throw in one frame does not stop the others from running in the
    // next.
    Engine::Step(0.1f);

    const std::vector<std::string> exceptions = log.Messages(LogType::Exception);
    ASSERT_FALSE(exceptions.empty());
    // Only the first entry is compared, because most cases throw again in the second step.
    EXPECT_EQ(exceptions.front(), c.message);
    EXPECT_EQ(Filter(journal, "after.Update").size(), 2u);
    EXPECT_EQ(Filter(journal, "after.LateUpdate").size(), 2u);
    EXPECT_EQ(Filter(journal, "render.after").size(), 2u);

    // Undone while the journal is still alive, since the render callback and both recorders write
    // to it, the recorders even as they are destroyed.
    undo();
    Engine::RemoveRender(render);
    Object::DestroyImmediate(thrower->GetGameObject());
    Object::DestroyImmediate(after->GetGameObject());
}

// GoogleTest finds this by argument-dependent lookup and prints the place instead of the raw bytes
// of the struct.
void PrintTo(const ThrowCase& c, std::ostream* out) { *out << c.place; }

// For cases that hook only the recorder, which the test destroys anyway. It returns a real
// callable because the test always calls undo, and calling an empty std::function throws.
std::function<void()> Nothing() { return [] {}; }

void Throw(const char* what) { throw std::runtime_error(what); }

// Covers behaviour callbacks and the engine's own callback lists. Thrown values that are not a
// std::exception, such as 42, carry no text and are logged with a fixed message.
INSTANTIATE_TEST_SUITE_P(
    EveryCallbackKind, FrameThrow,
    ::testing::Values(
        ThrowCase{"Start", "Start", [](Recorder& r) { r.onStart = [](Recorder&) { Throw("Start"); }; return Nothing(); }},
        ThrowCase{"Update", "Update",
                  [](Recorder& r) { r.onUpdate = [](Recorder&) { Throw("Update"); }; return Nothing(); }},
        ThrowCase{"LateUpdate", "LateUpdate",
                  [](Recorder& r) { r.onLateUpdate = [](Recorder&) { Throw("LateUpdate"); }; return Nothing(); }},
        ThrowCase{"NonStandard", "Unknown exception",
                  [](Recorder& r) { r.onUpdate = [](Recorder&) { throw 42; }; return Nothing(); }},
        ThrowCase{"Pump", "pump",
                  [](Recorder&) {
                      // The token is copied into the undo function, since this local is gone by
                      // the time undo runs.
                      const CallbackToken token = Engine::AddPump([] { Throw("pump"); });
                      return std::function<void()>([token] { Engine::RemovePump(token); });
                  }},
        ThrowCase{"Animation", "animation",
                  [](Recorder&) {
                      const CallbackToken token = Engine::AddAnimation([] { Throw("animation"); });
                      return std::function<void()>([token] { Engine::RemoveAnimation(token); });
                  }},
        ThrowCase{"Render", "render",
                  [](Recorder&) {
                      const CallbackToken token = Engine::AddRender([] { Throw("render"); });
                      return std::function<void()>([token] { Engine::RemoveRender(token); });
                  }}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.place); });

TEST(Frame, ExceptionEntryNamesTheExceptionType)
{
    LogCapture log;
    Journal journal;
    AddRecorder(journal, "r")->onUpdate = [](Recorder&) { throw std::invalid_argument("bad"); };
    Engine::Step(0.1f);
    Engine::Step(0.1f);
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ(log.Entries().front().type, LogType::Exception);
    EXPECT_EQ(log.Entries().front().message, "bad");
    // Names the type actually thrown, not a base class such as std::logic_error.
    EXPECT_EQ(log.Entries().front().stackTrace, "at std::invalid_argument");
}

// The inner call throws out of Update and is logged like any other failure there. It is refused
// before time advances, so the count stays at 1, and the outer frame still reaches LateUpdate.
TEST(Frame, StepInsideAFrameIsRefused)
{
    LogCapture log;
    Journal journal;
    AddRecorder(journal, "r")->onUpdate = [](Recorder&) { Engine::Step(0.1f); };
    Engine::Step(0.1f);
    EXPECT_EQ(log.Messages(LogType::Exception),
              (std::vector<std::string>{"Engine::Step: a frame is already being stepped."}));
    EXPECT_EQ(Time::GetFrameCount(), 1);
    EXPECT_EQ(Filter(journal, "r.LateUpdate").size(), 1u);
}

// Removing reports whether a callback was taken out: true the first time, false after that. The
// second step then leaves the count at 1.
TEST(Frame, CallbacksCanBeRemovedByToken)
{
    int pumps = 0;
    const CallbackToken token = Engine::AddPump([&pumps] { ++pumps; });
    Engine::Step(0.1f);
    EXPECT_TRUE(Engine::RemovePump(token));
    EXPECT_FALSE(Engine::RemovePump(token));
    EXPECT_FALSE(Engine::RemoveRender(token)) << "a token names one callback of one list";
    Engine::Step(0.1f);
    EXPECT_EQ(pumps, 1);
}

TEST(Frame, CallbackRemovedDuringARunIsNotCalledLaterInIt)
{
    std::vector<std::string> calls;
    // Declared before the first pump, which captures it by reference and reads it only during the
    // step, once it has been set.
    CallbackToken second = 0;
    Engine::AddPump([&] {
        calls.push_back("first");
        Engine::RemovePump(second);
        // A callback added during a run waits for the next one, so "added" does not appear after
        // this single step.
        Engine::AddPump([&] { calls.push_back("added"); });
    });
    second = Engine::AddPump([&] { calls.push_back("second"); });
    Engine::Step(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}
