// The service registry: slots, lookups and their errors, the two per-frame passes and the teardown at quit.
#include "core/host_service_manager.h"

#include "core/errors.h"
#include "core/main_thread_dispatcher.h"
#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include "engine/application.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Corvane::Common::HostServiceManager;
using Corvane::Common::IService;
using Corvane::Common::IServiceLateUpdate;
using Corvane::Common::IServiceUpdate;
using CorvaneTest::FRAME;
using engine::LogType;

using Journal = std::vector<std::string>;

// Writes "<Call> <slot>" into the journal for every call it receives, then runs the hook set for that call.
class Service : public IService {
public:
    using Hook = std::function<void()>;

    // The service keeps a bare pointer to the journal, so the journal has to be there for every
    // later call, Destroy included.
    Service(Journal& journal, int slot) : m_journal(&journal), m_slot(slot) {}

    // Returns whatever number the test gave, with no range check, which lets the range test hand
    // Register a slot such as -1 or 64.
    int ServiceType() const override { return m_slot; }
    void Initialize() override { Note("Initialize", onInitialize); }
    void Destroy() override { Note("Destroy", onDestroy); }

    // A hook may be set or cleared up to the moment of its call, because Note receives it afresh
    // each time. onInitialize has to be set before Register, which calls Initialize before it
    // returns.
    Hook onInitialize, onDestroy, onUpdate, onLateUpdate;

protected:
    // The entry goes in before the hook runs, so a call whose hook throws still shows in the
    // journal. The exception then passes on to the registry. An unset hook is skipped, since
    // calling an empty std::function would itself throw.
    void Note(std::string_view call, const Hook& hook)
    {
        m_journal->push_back(fmt::format("{0} {1}", call, m_slot));
        if (hook)
            hook();
    }

private:
    Journal* m_journal;
    int m_slot;
};

// Takes part in the update pass alone: on slot 3 it writes "Update 3" in a frame and no
// "LateUpdate 3".
class UpdatingService : public Service, public IServiceUpdate {
public:
    using Service::Service;
    void Update() override { Note("Update", onUpdate); }
};

// The counterpart for the late pass alone: on slot 40 a frame gives "LateUpdate 40" and no "Update
// 40".
class LateService : public Service, public IServiceLateUpdate {
public:
    using Service::Service;
    void LateUpdate() override { Note("LateUpdate", onLateUpdate); }
};

// Belongs to both passes, so registering or removing it has to change both of them.
class TickingService : public Service, public IServiceUpdate, public IServiceLateUpdate {
public:
    using Service::Service;
    void Update() override { Note("Update", onUpdate); }
    void LateUpdate() override { Note("LateUpdate", onLateUpdate); }
};

class HostServiceManagerTest : public ::testing::Test {
protected:
    // Initialize throws while the registry is up, so a test of this fixture needs the registry to
    // be down when it starts.
    void SetUp() override { HostServiceManager::Initialize(); }

    // Register initialises the service before it returns, so the journal already holds an entry
    // such as "Initialize 3" afterwards. The returned pointer keeps the service alive for the test
    // even after Unregister and lets the test set the later hooks.
    template <typename T = Service>
    std::shared_ptr<T> Add(int slot)
    {
        auto service = std::make_shared<T>(journal, slot);
        HostServiceManager::Register(service);
        return service;
    }

    // The service object exists and every behaviour on it has started, so the next Step runs both passes.
    void StartPasses()
    {
        HostServiceManager::InitializeServiceObject();
        engine::Engine::Step(FRAME);
        // Drops the Initialize entries and whatever the starting frame wrote, so later comparisons
        // begin with an empty journal.
        journal.clear();
    }

    // The journal of one frame.
    Journal Frame()
    {
        // Clearing first leaves out what registrations wrote since the last frame. The result is a
        // copy, so the next call does not change it.
        journal.clear();
        engine::Engine::Step(FRAME);
        return journal;
    }

    // The message must match in full, while the type is searched for as a part of the stack trace,
    // so "runtime_error" matches whatever stands around that name there.
    bool LoggedException(std::string_view message, std::string_view type) const
    {
        for (const engine::LogEntry& entry : log.Entries()) {
            if (entry.type == LogType::Exception && entry.message == message &&
                entry.stackTrace.find(type) != std::string::npos)
                return true;
        }
        return false;
    }

    Journal journal;
    CorvaneTest::LogCapture log;
};

TEST_F(HostServiceManagerTest, RegisterPutsTheServiceInItsSlotAndInitialisesIt)
{
    const auto service = Add(3);

    EXPECT_EQ(journal, (Journal{"Initialize 3"}));
    // ASSET_SERVICE and the plain number 3 lead to the same slot.
    EXPECT_EQ(HostServiceManager::Get<Service>(HostServiceManager::ServiceType::ASSET_SERVICE), service.get());
    EXPECT_EQ(HostServiceManager::Get<IService>(3), service.get());
    EXPECT_EQ(HostServiceManager::TryGetAtIndex<Service>(3), service.get());
}

TEST_F(HostServiceManagerTest, AnOccupiedSlotThrowsAndKeepsTheFirstService)
{
    const auto first = Add(3);
    const auto second = std::make_shared<Service>(journal, 3);

    try {
        HostServiceManager::Register(second);
        FAIL() << "registering into an occupied slot must throw";
    } catch (const Corvane::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "Service 3 exist.");
    }
    // A single entry shows that the refused service was not initialised: the occupied slot stops
    // Register before it calls Initialize.
    EXPECT_EQ(journal, (Journal{"Initialize 3"}));
    EXPECT_EQ(HostServiceManager::Get<Service>(3), first.get());
}

TEST_F(HostServiceManagerTest, GetOfAnEmptySlotLogsAndYieldsNullTryGetIsSilent)
{
    // COROUTINE_SERVICE is slot 9, as the logged text shows.
    EXPECT_EQ(HostServiceManager::Get<Service>(HostServiceManager::ServiceType::COROUTINE_SERVICE), nullptr);
    EXPECT_EQ(log.Messages(LogType::Error), (std::vector<std::string>{"Service 9 not exist!"}));

    EXPECT_EQ(HostServiceManager::TryGetAtIndex<Service>(9), nullptr);
    // The count stays at the one error from Get, so TryGetAtIndex added none.
    EXPECT_EQ(log.Count(LogType::Error), 1);
}

TEST_F(HostServiceManagerTest, GetAsAnotherTypeIsAnInvalidCast)
{
    // Slot 5 holds a plain Service, which is no UpdatingService. TryGetAtIndex is silent about an
    // empty slot but not about a wrong type, so a null result does not cover up a mismatch.
    Add(5);
    EXPECT_THROW(HostServiceManager::Get<UpdatingService>(5), Corvane::InvalidCastException);
    EXPECT_THROW(HostServiceManager::TryGetAtIndex<UpdatingService>(5), Corvane::InvalidCastException);
}

TEST_F(HostServiceManagerTest, EverySlotFrom0To63IsValidAndNoOther)
{
    // Both ends of the range and some slots between them, each freed again before the next one.
    for (const int slot : {0, 17, 18, 40, 63}) {
        SCOPED_TRACE(slot);
        const auto service = Add(slot);
        EXPECT_EQ(HostServiceManager::Get<Service>(slot), service.get());
        HostServiceManager::Unregister(slot);
        EXPECT_EQ(HostServiceManager::TryGetAtIndex<Service>(slot), nullptr);
    }

    using Operation = std::function<void(int)>;
    // The index check has to hold for each way into the slots, so four operations with three bad
    // slots make twelve expected throws.
    const std::vector<std::pair<const char*, Operation>> operations = {
        {"Register", [this](int slot) { HostServiceManager::Register(std::make_shared<Service>(journal, slot)); }},
        {"Unregister", [](int slot) { HostServiceManager::Unregister(slot); }},
        {"Get", [](int slot) { HostServiceManager::Get<Service>(slot); }},
        {"TryGetAtIndex", [](int slot) { HostServiceManager::TryGetAtIndex<Service>(slot); }},
    };
    for (const auto& [name, operation] : operations) {
        // -1 and 64 lie just outside the range, so a check that is off by one at either end fails
        // here.
        for (const int slot : {-1, 64, 255}) {
            SCOPED_TRACE(fmt::format("{0}({1})", name, slot));
            EXPECT_THROW(operation(slot), Corvane::IndexOutOfRangeException);
        }
    }
}

TEST_F(HostServiceManagerTest, AServiceWhoseInitializeThrowsStaysWithoutFrameCallsAndIsDestroyedAtQuit)
{
    // Built by hand because Add would be too late for this hook: it initialises the service before
    // handing it back.
    auto failing = std::make_shared<TickingService>(journal, 12);
    failing->onInitialize = [] { throw std::runtime_error("no Lua today"); };
    HostServiceManager::Register(failing); // does not throw
    const auto healthy = Add<TickingService>(8);

    EXPECT_TRUE(LoggedException("no Lua today", "runtime_error"));
    // A failed Initialize does not free the slot, so callers can still reach the service.
    EXPECT_EQ(HostServiceManager::Get<TickingService>(12), failing.get());

    StartPasses();
    // Slot 12 implements both per-frame interfaces, yet neither call arrives after its failed
    // Initialize.
    EXPECT_EQ(Frame(), (Journal{"Update 8", "LateUpdate 8"}));

    journal.clear();
    HostServiceManager::Shutdown();
    // Slot 12 was registered first and is destroyed first, so the order follows the slot number.
    // The reverse of the registration order would give 8 before 12.
    EXPECT_EQ(journal, (Journal{"Destroy 12", "Destroy 8"}));
}

TEST_F(HostServiceManagerTest, PassesRunInRegistrationOrderAndLateUpdatesAfterAllUpdates)
{
    // The per-frame services of a normal start, in their registration order, with the tick service last.
    Add<UpdatingService>(3);
    // Slot 10 comes before 7 and 12 before 8, so a pass sorted by slot number would give a
    // different journal.
    Add<UpdatingService>(10);
    Add<UpdatingService>(7);
    Add<UpdatingService>(12);
    Add<TickingService>(8);
    // Has neither per-frame interface, so slot 5 must not appear in the frame at all.
    Add(5);
    Add<LateService>(40);

    // No passes before the service object exists.
    EXPECT_TRUE(Frame().empty());

    StartPasses();
    // Slot 8 is in both passes, and its LateUpdate waits until the last Update is done.
    EXPECT_EQ(Frame(), (Journal{"Update 3", "Update 10", "Update 7", "Update 12", "Update 8", "LateUpdate 8",
                                "LateUpdate 40"}));
}

TEST_F(HostServiceManagerTest, AServiceThatThrowsInItsPassEndsThatPassForTheFrameOnly)
{
    struct Case {
        const char* pass;
        // A pointer to the hook member lets one loop break either pass, by applying it to the
        // service in slot 2.
        Service::Hook TickingService::*hook;
        Journal failingFrame;
    };
    const std::vector<Case> cases = {
        {"update", &TickingService::onUpdate, {"Update 1", "Update 2", "LateUpdate 1", "LateUpdate 2", "LateUpdate 3"}},
        {"late update", &TickingService::onLateUpdate,
         {"Update 1", "Update 2", "Update 3", "LateUpdate 1", "LateUpdate 2"}},
    };
    StartPasses();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        // The second case meets the services of the first, and Register would throw on their
        // occupied slots. In the first round the slots are empty and Unregister does nothing.
        for (int slot = 1; slot <= 3; ++slot)
            HostServiceManager::Unregister(slot);
        Add<TickingService>(1);
        const auto failing = Add<TickingService>(2);
        Add<TickingService>(3);
        // The hook reads this flag by reference, so clearing it mends the same registered service
        // without a new registration between the two frames.
        bool fail = true;
        (*failing).*c.hook = [&fail] {
            if (fail)
                throw std::runtime_error("broken service");
        };

        // In the update case, service 2 writes its entry and throws, service 3 gets no Update, and
        // the late pass still runs for 1, 2 and 3.
        EXPECT_EQ(Frame(), c.failingFrame);
        EXPECT_TRUE(LoggedException("broken service", "runtime_error"));

        fail = false;
        // The failing service keeps its place in the passes, and service 3 gets its calls again.
        EXPECT_EQ(Frame(), (Journal{"Update 1", "Update 2", "Update 3", "LateUpdate 1", "LateUpdate 2",
                                    "LateUpdate 3"}));
    }
}

TEST_F(HostServiceManagerTest, AListChangedDuringItsPassEndsThePassWithAnInvalidOperation)
{
    struct Case {
        const char* name;
        // Sets a hook on the service in slot 1, the first in both passes, so the change comes
        // while slot 2 is still waiting for its turn.
        std::function<void(TickingService&)> arm;
        Journal changedFrame; // the frame in which the list changes
        Journal nextFrame;
    };
    // Register and Unregister take effect at once, which the passes have to notice. When service 1
    // registers slot 20 in its Update, "Initialize 20" follows directly and the update pass ends
    // without "Update 2". The late pass has not begun by then, so it runs over the new list and
    // includes 20. A removal during the late pass cuts that pass short, after both updates have
    // been made.
    const std::vector<Case> cases = {
        {"register during update",
         [this](TickingService& s) { s.onUpdate = [this] { Add<TickingService>(20); }; },
         {"Update 1", "Initialize 20", "LateUpdate 1", "LateUpdate 2", "LateUpdate 20"},
         {"Update 1", "Update 2", "Update 20", "LateUpdate 1", "LateUpdate 2", "LateUpdate 20"}},
        {"unregister itself during update",
         [](TickingService& s) { s.onUpdate = [] { HostServiceManager::Unregister(1); }; },
         {"Update 1", "Destroy 1", "LateUpdate 2"},
         {"Update 2", "LateUpdate 2"}},
        {"unregister another during late update",
         [](TickingService& s) { s.onLateUpdate = [] { HostServiceManager::Unregister(2); }; },
         {"Update 1", "Update 2", "LateUpdate 1", "Destroy 2"},
         {"Update 1", "LateUpdate 1"}},
    };
    StartPasses();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Slot 20 is on the list because the first case leaves a service there.
        for (const int slot : {1, 2, 20})
            HostServiceManager::Unregister(slot);
        const auto first = Add<TickingService>(1);
        Add<TickingService>(2);
        c.arm(*first);

        EXPECT_EQ(Frame(), c.changedFrame);
        // The pass with the change logs one exception, and the other pass of the frame adds none.
        EXPECT_EQ(log.Count(LogType::Exception), 1);
        const std::vector<engine::LogEntry> entries = log.Entries();
        for (const engine::LogEntry& entry : entries) {
            if (entry.type == LogType::Exception) {
                EXPECT_NE(entry.stackTrace.find("InvalidOperationException"), std::string::npos) << entry.message;
            }
        }

        // Without hooks the next frame changes nothing and shows the settled lists. In the second
        // case the service has left the registry by now, and the test's own pointer keeps it alive
        // for this line.
        first->onUpdate = first->onLateUpdate = nullptr;
        EXPECT_EQ(Frame(), c.nextFrame);
        EXPECT_EQ(log.Count(LogType::Exception), 1);
        // The count must start from zero for the next case.
        log.Clear();
    }
}

TEST_F(HostServiceManagerTest, UnregisterDestroysAndLeavesBothPassesAnEmptySlotIsLeftAlone)
{
    Add<TickingService>(8);
    Add<UpdatingService>(12);
    StartPasses();

    HostServiceManager::Unregister(8);
    EXPECT_EQ(journal, (Journal{"Destroy 8"}));
    EXPECT_EQ(HostServiceManager::TryGetAtIndex<Service>(8), nullptr);
    EXPECT_EQ(Frame(), (Journal{"Update 12"}));

    journal.clear();
    // Neither a slot that was emptied before nor one that was not used in this test is an error:
    // nothing throws and no second Destroy is written.
    HostServiceManager::Unregister(8);
    HostServiceManager::Unregister(30);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(Frame(), (Journal{"Update 12"}));
}

struct TeardownCase {
    const char* name;
    void (*quit)();
};

// GoogleTest calls this to print the parameter, so a failure shows the name instead of raw bytes.
void PrintTo(const TeardownCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second Test base
// beside that of the fixture.
class HostServiceManagerTeardownTest : public HostServiceManagerTest,
                                       public ::testing::WithParamInterface<TeardownCase> {};

TEST_P(HostServiceManagerTeardownTest, DestroysFromTheHighestSlotDownThenLogsGameExit)
{
    // The registration order of a normal start outside "Shipping" builds, with the per-frame kinds of each slot.
    Add(0);
    Add(1);
    Add<UpdatingService>(3);
    Add(5);
    Add<UpdatingService>(10);
    Add(9);
    Add(6);
    Add<UpdatingService>(7);
    Add<UpdatingService>(12);
    Add<TickingService>(8);
    Add(13);
    Add(4);
    Add(11);
    StartPasses();
    bool initializedDuringDestroy = false;
    // Slot 0 is the last to be destroyed, so reading the state in its Destroy shows that the
    // registry counts as initialised until the end of the teardown.
    HostServiceManager::Get<Service>(0)->onDestroy = [&] { initializedDuringDestroy = HostServiceManager::Initialized(); };
    // Log entries go into the same journal as the service calls, which makes the place of "Game
    // Exit!" among the Destroy calls visible.
    const engine::LogListenerToken marker = engine::Log::AddThreadedListener(
        [this](const engine::LogEntry& entry) { journal.push_back("log " + entry.message); });

    GetParam().quit();
    // The listener holds a pointer to the fixture, so it must not stay registered beyond the test.
    engine::Log::RemoveThreadedListener(marker);
    // Quitting at a frame's end follows that frame's passes.
    std::erase_if(journal, [](const std::string& entry) { return entry.find("Update ") != std::string::npos; });

    // The slots were filled in mixed order, yet they are emptied by falling number. Slot 2 was not
    // filled, so 3 is followed by 1.
    EXPECT_EQ(journal, (Journal{"Destroy 13", "Destroy 12", "Destroy 11", "Destroy 10", "Destroy 9", "Destroy 8",
                                "Destroy 7", "Destroy 6", "Destroy 5", "Destroy 4", "Destroy 3", "Destroy 1",
                                "Destroy 0", "log Game Exit!"}));
    EXPECT_EQ(log.Messages(LogType::Warning), (std::vector<std::string>{"Game Exit!"}));
    EXPECT_TRUE(initializedDuringDestroy);
    EXPECT_FALSE(HostServiceManager::Initialized());
    // Lookups after the teardown still work and find each slot empty.
    for (int slot = 0; slot < HostServiceManager::SLOT_COUNT; ++slot)
        EXPECT_EQ(HostServiceManager::TryGetAtIndex<IService>(slot), nullptr) << slot;
}

INSTANTIATE_TEST_SUITE_P(
    Quit, HostServiceManagerTeardownTest,
    ::testing::Values(TeardownCase{"Shutdown", [] { HostServiceManager::Shutdown(); }},
                      TeardownCase{"ApplicationQuitting", [] {
                                       // Quit alone does not run the teardown here; the frame that
                                       // follows carries it out at its end.
                                       engine::Application::Quit();
                                       engine::Engine::Step(FRAME);
                                   }}),
    [](const ::testing::TestParamInfo<TeardownCase>& info) { return std::string(info.param.name); });

TEST_F(HostServiceManagerTest, AThrowingDestroyIsLoggedAndTheTeardownGoesOnToSlot0)
{
    Add(0);
    Add(1);
    const auto failing = Add<UpdatingService>(5);
    Add(9);
    failing->onDestroy = [] { throw std::runtime_error("settings cannot be saved"); };

    HostServiceManager::Shutdown();

    // StartPasses was not called, so the Initialize entries are still in front. "Destroy 5" is
    // written before the hook throws, and slots 1 and 0 still get their turn.
    EXPECT_EQ(journal, (Journal{"Initialize 0", "Initialize 1", "Initialize 5", "Initialize 9", "Destroy 9",
                                "Destroy 5", "Destroy 1", "Destroy 0"}));
    EXPECT_TRUE(LoggedException("settings cannot be saved", "runtime_error"));
    // The slot is emptied even though its service failed to shut down.
    EXPECT_EQ(HostServiceManager::TryGetAtIndex<IService>(5), nullptr);
    EXPECT_FALSE(HostServiceManager::Initialized());
    EXPECT_EQ(log.Count(LogType::Warning, "Game Exit!"), 1);
}

TEST_F(HostServiceManagerTest, InitializedFromInitializeUntilTheTeardownAndAgainAfterIt)
{
    EXPECT_TRUE(HostServiceManager::Initialized());
    try {
        HostServiceManager::Initialize();
        FAIL() << "a second Initialize must throw";
    } catch (const Corvane::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "HostServiceManager already initialized");
    }

    HostServiceManager::Shutdown();
    EXPECT_FALSE(HostServiceManager::Initialized());

    HostServiceManager::Initialize();
    EXPECT_TRUE(HostServiceManager::Initialized());
    Add(1);
    // The first teardown unsubscribed itself: quitting runs the teardown of the second initialisation once.
    engine::Engine::Shutdown();
    EXPECT_FALSE(HostServiceManager::Initialized());
    // One entry for each teardown: the explicit Shutdown and the one that the engine's shutdown
    // sets off.
    EXPECT_EQ(log.Count(LogType::Warning, "Game Exit!"), 2);
    EXPECT_EQ(journal, (Journal{"Initialize 1", "Destroy 1"}));
}

// Uses no fixture, because SetUp would already have initialised the registry.
TEST(HostServiceManagerInitializedTest, FalseBeforeInitialize)
{
    EXPECT_FALSE(HostServiceManager::Initialized());
    EXPECT_EQ(HostServiceManager::Instance(), nullptr);
}

TEST_F(HostServiceManagerTest, TheServiceObjectCarriesTheDispatcherThenTheRegistryAndSurvivesSceneLoads)
{
    // Initialize does not create the service object, and services can be registered before it
    // exists.
    EXPECT_EQ(HostServiceManager::Instance(), nullptr);
    Add<UpdatingService>(3);

    StartPasses();
    HostServiceManager* instance = HostServiceManager::Instance();
    ASSERT_NE(instance, nullptr);
    engine::GameObject* object = instance->GetGameObject();
    EXPECT_EQ(object->GetName(), "HostServiceManager");
    const std::vector<engine::Behaviour*> behaviours = object->GetComponents<engine::Behaviour>();
    ASSERT_EQ(behaviours.size(), 2u);
    // Index 0 must be the dispatcher and index 1 the registry; a further behaviour on the object
    // would already fail the size check.
    EXPECT_NE(dynamic_cast<Corvane::Common::MainThreadDispatcher*>(behaviours[0]), nullptr);
    EXPECT_EQ(behaviours[1], instance);

    engine::SceneManager::LoadScene("Other", {});
    engine::Engine::Step(FRAME);
    EXPECT_EQ(HostServiceManager::Instance(), instance);
    EXPECT_EQ(Frame(), (Journal{"Update 3"}));
}

TEST_F(HostServiceManagerTest, AStrayRegistryComponentDoesNotRunThePassesAgain)
{
    Add<TickingService>(8);
    StartPasses();
    engine::GameObject::Create("stray")->AddComponent<HostServiceManager>();
    // Gives the stray component a frame to start, so the next frame is one in which it could run.
    // Were it to run the passes too, "Update 8" and "LateUpdate 8" would appear twice.
    engine::Engine::Step(FRAME);

    EXPECT_EQ(Frame(), (Journal{"Update 8", "LateUpdate 8"}));
}

} // namespace
