// Boot's load stages around the first scene, quitting before anything is destroyed, low memory.
#include "engine/application.h"
#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"

#include "tests/engine/engine_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;
using enginetest::Journal;
using CorvaneTest::LogCapture;
using enginetest::Recorder;

// Pins down the order in which the engine starts, stops and calls back. Most tests let hooks,
// callbacks and Recorder components append to one journal, run Boot, Step or Shutdown, and compare
// the whole list, so an extra, missing or misplaced call fails the test. The callbacks hold local
// variables by reference and therefore must not run after their test has returned.
TEST(Boot, LoadStagesRunInOrderAroundTheFirstSceneWake)
{
    Journal journal;
    // Added out of order on purpose: the stage decides, not the order of registration.
    Application::AddLoadStageHook(LoadStage::AfterSceneLoad, [&] { journal.push_back("AfterSceneLoad"); });
    Application::AddLoadStageHook(LoadStage::BeforeSceneLoad, [&] { journal.push_back("BeforeSceneLoad"); });
    Application::AddLoadStageHook(LoadStage::AfterAssembliesLoaded, [&] { journal.push_back("AfterAssemblies 1"); });
    Application::AddLoadStageHook(LoadStage::BeforeSplashScreen, [&] { journal.push_back("BeforeSplashScreen"); });
    // Shares its stage with "AfterAssemblies 1"; within one stage the hooks run in the order they
    // were added.
    Application::AddLoadStageHook(LoadStage::AfterAssembliesLoaded, [&] { journal.push_back("AfterAssemblies 2"); });

    BootOptions options;
    options.firstSceneName = "First";
    options.buildFirstScene = [&journal](Scene& scene) {
        journal.push_back("build " + scene.GetName());
        // Awake and OnEnable of this component are expected after the build entry and before
        // AfterSceneLoad, so hooks of that last stage find the first scene already awake.
        GameObject::Create("starter")->AddComponent<Recorder>(journal, "starter");
    };
    Engine::Boot(options);

    EXPECT_EQ(journal, (Journal{"AfterAssemblies 1", "AfterAssemblies 2", "BeforeSplashScreen", "BeforeSceneLoad",
                                "build First", "starter.Awake", "starter.OnEnable", "AfterSceneLoad"}));
    EXPECT_TRUE(Engine::IsRunning());
    EXPECT_EQ(SceneManager::GetActiveScene().GetName(), "First");
    // Booting again while the engine runs throws instead of starting over.
    EXPECT_THROW(Engine::Boot(BootOptions{}), std::logic_error);
}

TEST(Boot, AFailingHookEndsOnlyItselfAndObjectsOfEarlierHooksStay)
{
    LogCapture log;
    Journal journal;
    Application::AddLoadStageHook(LoadStage::AfterAssembliesLoaded, [&] {
        // Created before the throw and before the first scene exists. It still counts as the one
        // root of the active scene at the end, so neither the exception nor the scene load removes
        // it.
        GameObject::Create("early");
        throw std::runtime_error("hook failed");
    });
    Application::AddLoadStageHook(LoadStage::AfterAssembliesLoaded, [&] { journal.push_back("next hook"); });
    Application::AddLoadStageHook(LoadStage::AfterSceneLoad, [&] { journal.push_back("last stage"); });
    Engine::Boot(BootOptions{});
    EXPECT_EQ(journal, (Journal{"next hook", "last stage"}));
    // The exception does not leave Boot; its text is logged, and the next hook of the same stage
    // still runs.
    EXPECT_EQ(log.Messages(LogType::Exception), (std::vector<std::string>{"hook failed"}));
    EXPECT_EQ(SceneManager::GetActiveScene().GetRootCount(), 1u);
}

TEST(Boot, RemovedHookDoesNotRun)
{
    bool ran = false;
    const CallbackToken token = Application::AddLoadStageHook(LoadStage::BeforeSceneLoad, [&] { ran = true; });
    // Removal needs the stage as well as the token, and returns true when the hook was found.
    EXPECT_TRUE(Application::RemoveLoadStageHook(LoadStage::BeforeSceneLoad, token));
    Engine::Boot(BootOptions{});
    EXPECT_FALSE(ran);
}

TEST(Quit, QuitRaisesQuittingAtTheEndOfTheFrameBeforeObjectsAreDestroyed)
{
    Journal journal;
    Engine::Boot(BootOptions{});
    GameObject* object = GameObject::Create("o");
    Recorder* recorder = object->AddComponent<Recorder>(journal, "r");
    // This keeps the object across scene loads, but not past quitting: it is destroyed with the
    // rest.
    Object::DontDestroyOnLoad(object);
    Ref<GameObject> alive(object);
    // alive is captured by reference and tested when the event is raised, so the journal records
    // whether the object still existed at that moment.
    Application::Quitting().Add([&] {
        journal.push_back(alive ? "Quitting, object alive" : "Quitting, object gone");
    });
    // Quit only files a request. The frame goes on through LateUpdate, then Quitting is raised and
    // the objects are destroyed, all before Step returns.
    recorder->onUpdate = [](Recorder&) { Application::Quit(); };
    Engine::Step(0.1f);
    journal.push_back("step returned");

    EXPECT_EQ(journal, (Journal{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate",
                                "Quitting, object alive", "r.OnDisable", "r.OnDestroy", "step returned"}));
    EXPECT_TRUE(Application::IsQuitRequested());
    EXPECT_FALSE(Engine::IsRunning());
    EXPECT_FALSE(alive);

    // The engine has already stopped, so neither this Shutdown nor the Step after it may raise
    // Quitting a second time.
    Engine::Shutdown();
    Engine::Step(0.1f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Quitting, object alive"), 1) << "raised once";
}

TEST(Quit, ShutdownRaisesQuittingThenDestroysEverything)
{
    Journal journal;
    Engine::Boot(BootOptions{});
    GameObject::Create("scene object")->AddComponent<Recorder>(journal, "scene");
    GameObject* survivor = GameObject::Create("survivor");
    survivor->AddComponent<Recorder>(journal, "survivor");
    Object::DontDestroyOnLoad(survivor);
    Application::Quitting().Add([&] { journal.push_back("Quitting"); });
    // Drops the Awake and OnEnable entries from the setup, so the comparison covers the shutdown
    // alone.
    journal.clear();

    Engine::Shutdown();

    // Objects of the scene go first and those kept by DontDestroyOnLoad after them, each with
    // OnDisable before OnDestroy.
    EXPECT_EQ(journal, (Journal{"Quitting", "scene.OnDisable", "scene.OnDestroy", "survivor.OnDisable",
                                "survivor.OnDestroy"}));
    EXPECT_FALSE(Engine::IsRunning());
    EXPECT_EQ(SceneManager::GetActiveScene().GetRootCount(), 0u);
}

TEST(Quit, ASceneLoadedByATeardownCallbackIsReleasedToo)
{
    // Both modes run in one test, so each pass also boots the engine again after the previous
    // shutdown.
    for (const LoadSceneMode mode : {LoadSceneMode::Single, LoadSceneMode::Additive}) {
        Journal journal;
        Engine::Boot(BootOptions{});
        Recorder* recorder = GameObject::Create("o")->AddComponent<Recorder>(journal, "r");
        // This runs in the middle of the teardown, so the scene it loads appears when destruction
        // is already under way.
        recorder->onDestroy = [&journal, mode](Recorder&) {
            SceneManager::LoadScene("late", [&journal](Scene&) {
                GameObject::Create("late")->AddComponent<Recorder>(journal, "late");
            }, mode);
        };
        journal.clear();

        Engine::Shutdown();
        // A further step shows that nothing of the late scene lives on: no "late.Start" or
        // "late.Update" may turn up in the journal.
        Engine::Step(0.1f);

        // Made during the shutdown, so released without callbacks of its own.
        EXPECT_EQ(journal, (Journal{"r.OnDisable", "r.OnDestroy", "late.Awake", "late.OnEnable"}));
        EXPECT_EQ(SceneManager::GetActiveScene().GetRootCount(), 0u);
    }
}

TEST(Quit, ShutdownCalledInsideAFrameWaitsForItsEnd)
{
    Journal journal;
    Engine::Boot(BootOptions{});
    Recorder* recorder = GameObject::Create("o")->AddComponent<Recorder>(journal, "r");
    // Called from inside Update, Shutdown is put off to the end of the frame. LateUpdate and the
    // render callback still run, so the frame is finished before any object goes.
    recorder->onUpdate = [](Recorder&) { Engine::Shutdown(); };
    Engine::AddRender([&] { journal.push_back("render"); });
    Application::Quitting().Add([&] { journal.push_back("Quitting"); });
    journal.clear();
    Engine::Step(0.1f);
    EXPECT_EQ(journal, (Journal{"r.Start", "r.Update", "r.LateUpdate", "render", "Quitting", "r.OnDisable",
                                "r.OnDestroy"}));
}

TEST(Quit, LowMemoryIsRaisedAtOnce)
{
    int raised = 0;
    Application::LowMemory().Add([&raised] { ++raised; });
    // There is no Boot or Step in this test: the callback has run by the time this call returns,
    // without waiting for a frame.
    Application::RaiseLowMemory();
    EXPECT_EQ(raised, 1);
}
