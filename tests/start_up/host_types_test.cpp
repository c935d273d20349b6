// What the Lua program reaches of the host: value types, engine objects, the application, settings, save files and
// routines, each through the names the Lua program uses.
#include "tests/lua/lua_test_support.h"

#include "core/game_info.h"
#include "core/slot_provider.h"
#include "core/global_coroutine_runner_service.h"
#include "core/host_service_manager.h"

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/thread_pool.h"

#include <gmock/gmock.h>

using namespace Corvane;
using namespace CorvaneTest;
using Common::HostServiceManager;
using ::testing::HasSubstr;

namespace {

class HostTypesTest : public LuaHostTest {
protected:
    void SetUp() override { m_host = StartHost(); }

    std::string Failure(const std::string& code) const
    {
        return Eval<std::string>("local ok, message = pcall(function() " + code + " end); return tostring(message)");
    }

    std::shared_ptr<LuaVM> m_host;
};

TEST_F(HostTypesTest, ValueTypesAreCopies)
{
    engine::GameObject* object = engine::GameObject::Create("Hero");
    Lua().Set("hero", object);

    Lua().DoString("local p = hero.transform.localPosition; p.x = 9; copied = p", "copy");

    EXPECT_EQ(object->GetTransform()->GetLocalPosition().x, 0.0f);
    EXPECT_TRUE(Eval<bool>("return copied.x == 9 and copied + copied == Engine.Vector3(18, 0, 0)"));
    EXPECT_EQ(Eval<std::string>("return tostring(Engine.Vector2(1, 2.5))"), "(1, 2.5)");
    EXPECT_TRUE(Eval<bool>("local c = Engine.Color(1, 0, 0); return c.a == 1 and c.r == 1"));
}

TEST_F(HostTypesTest, EngineObjectsAreThemselvesAndADestroyedOneRaises)
{
    engine::GameObject* object = engine::GameObject::Create("Hero");
    object->GetTransform()->SetLocalPosition(engine::Vector3(1, 2, 3));
    Lua().Set("hero", object);

    EXPECT_TRUE(Eval<bool>("return hero.name == 'Hero' and hero.transform.gameObject == hero and "
                           "hero.transform.localPosition == Engine.Vector3(1, 2, 3)"));
    Lua().DoString("hero.name = 'Renamed'; hero.transform.localPosition = Engine.Vector3(0, 5, 0)", "write");
    EXPECT_EQ(object->GetName(), "Renamed");
    EXPECT_EQ(object->GetTransform()->GetLocalPosition().y, 5.0f);

    engine::Object::DestroyImmediate(object);
    EXPECT_THAT(Failure("return hero.name"), HasSubstr("destroyed"));
    EXPECT_FALSE(Eval<bool>("return Engine.Object.IsAlive(hero)"));
}

TEST_F(HostTypesTest, ASlotIsFoundByItsName)
{
    engine::GameObject* model = engine::GameObject::Create("Model");
    engine::GameObject* hand = engine::GameObject::Create("Hand");
    hand->GetTransform()->SetParent(model->GetTransform());
    auto* slots = model->AddComponent<Common::SlotProvider>();
    slots->SetSlots({{"weapon", engine::Ref<engine::Transform>(hand->GetTransform())}});
    Lua().Set("slots", slots);

    EXPECT_TRUE(Eval<bool>("return slots:GetSlot('weapon').gameObject.name == 'Hand' and slots:GetSlot('hat') == nil"));
}

TEST_F(HostTypesTest, TheGameCanQuitItself)
{
    EXPECT_FALSE(engine::Application::IsQuitRequested());

    Lua().DoString("Engine.Application.Quit()", "quit");

    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(HostTypesTest, AServiceThatIsNotRegisteredIsNil)
{
    HostServiceManager::Initialize();

    EXPECT_TRUE(Eval<bool>("return Corvane.GameSystemSetting.Get() == nil"));
    EXPECT_EQ(log.Count(engine::LogType::Error, "Service 5 not exist!"), 1);
}

TEST_F(HostTypesTest, ASaveFileRoundTripsWithItsTwoResults)
{
    GameInfo game;
    game.company = "Acme";
    game.product = "Rockets";
    game.identifier = "dev.acme.rockets";
    game.version = "1.0";
    GameInfo::SetCurrent(game);

    Lua().DoString("LocalStorage.FileStorage('slot.sav'):Save('level=3')", "save");
    engine::ThreadPool::Drain();

    EXPECT_TRUE(Eval<bool>("local ok, text = LocalStorage.FileStorage('slot.sav'):Load(); return ok and text == 'level=3'"));
    EXPECT_TRUE(Eval<bool>("local ok, text = LocalStorage.FileStorage('none.sav'):Load(); return not ok and text == ''"));
}

TEST_F(HostTypesTest, ALuaRoutineStepsOncePerFrameAndWaitsForSeconds)
{
    HostServiceManager::Initialize();
    HostServiceManager::InitializeServiceObject();
    HostServiceManager::Register(std::make_shared<Common::GlobalCoroutineRunnerService>());
    Lua().DoString("steps = 0\n"
                   "handle = Corvane.Common.GlobalCoroutineRunnerService.Get():StartCoroutine(function()\n"
                   "  steps = 1; coroutine.yield(); steps = 2; coroutine.yield(0.5); steps = 3 end)",
                   "routine");

    // The first step runs inside StartCoroutine.
    const int atStart = Lua().Get<int>("steps");
    engine::Engine::Step(FRAME);
    const int afterOneFrame = Lua().Get<int>("steps");
    engine::Engine::Step(FRAME);
    const int afterTwoFrames = Lua().Get<int>("steps");
    for (int i = 0; i < 40; ++i)
        engine::Engine::Step(FRAME);

    EXPECT_EQ(atStart, 1);
    EXPECT_EQ(afterOneFrame, 2);
    EXPECT_EQ(afterTwoFrames, 2);
    EXPECT_EQ(Lua().Get<int>("steps"), 3);
    EXPECT_TRUE(Eval<bool>("return handle.IsDone"));
    HostServiceManager::Shutdown();
}

TEST_F(HostTypesTest, AFailingLuaRoutineIsLoggedAndEnds)
{
    HostServiceManager::Initialize();
    HostServiceManager::InitializeServiceObject();
    HostServiceManager::Register(std::make_shared<Common::GlobalCoroutineRunnerService>());
    Lua().DoString("Corvane.Common.GlobalCoroutineRunnerService.Get():StartCoroutine(function()\n"
                   "  coroutine.yield(); assert(false, 'routine broke') end)",
                   "routine");

    for (int i = 0; i < 3; ++i)
        engine::Engine::Step(FRAME);

    std::vector<engine::LogEntry> failures = log.Entries();
    std::erase_if(failures, [](const engine::LogEntry& e) { return e.type != engine::LogType::Exception; });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures.front().message, HasSubstr("routine broke"));
    // The traceback is the failed coroutine's, down to the line of the routine that raised.
    EXPECT_THAT(failures.front().stackTrace, HasSubstr("stack traceback"));
    EXPECT_THAT(failures.front().stackTrace, HasSubstr("routine\"]:2"));
    HostServiceManager::Shutdown();
}

} // namespace
