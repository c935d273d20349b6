// What the Lua program reaches of the host: value types, engine objects, the application, settings, save files and
// routines, each through the names the Lua program uses.
#include "tests/lua/lua_test_support.h"

#include "core/game_info.h"
#include "core/ini_read.h"
#include "core/slot_provider.h"
#include "core/global_coroutine_runner_service.h"
#include "core/host_service_manager.h"

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/thread_pool.h"

#include <gmock/gmock.h>

#include <regex>

using namespace Corvane;
using namespace CorvaneTest;
using Common::HostServiceManager;
using ::testing::HasSubstr;

namespace {

// Runs short Lua chunks against a started host and compares what they return or change with the
// state seen from C++. SetUp starts the host before each test, and the chunks of one test share a
// Lua state, so a global set by one is there for the next. Tests of routines initialise
// HostServiceManager, create its service object and register the runner before Lua asks for it.
// The table-driven tests run each case as a chunk that must return true, under a trace with its
// name. The closing documentation test uses no host: it registers the types in a bare state and
// reads back their texts.
class HostTypesTest : public LuaHostTest {
protected:
    void SetUp() override { m_host = StartHost(); }

    // Runs the code under pcall and gives the second result as text. That is the error message
    // only if the code raised; otherwise it is the code's first return value, or "nil" when it
    // returns nothing. The code is pasted in front of " end", so it must not finish with a Lua
    // line comment.
    std::string Failure(const std::string& code) const
    {
        return Eval<std::string>("local ok, message = pcall(function() " + code + " end); return tostring(message)");
    }

    // Shares ownership of the host until the fixture is destroyed, after the test body has ended.
    std::shared_ptr<LuaVM> m_host;
};

TEST_F(HostTypesTest, ValueTypesAreCopies)
{
    engine::GameObject* object = engine::GameObject::Create("Hero");
    Lua().Set("hero", object);

    // p is local to this chunk, so the changed vector is also kept in the global copied for the
    // next check. If the read gave a reference, the hero's own x would become 9.
    Lua().DoString("local p = hero.transform.localPosition; p.x = 9; copied = p", "copy");

    EXPECT_EQ(object->GetTransform()->GetLocalPosition().x, 0.0f);
    // Equality compares components: 9 + 9 gives 18, which matches a newly made vector.
    EXPECT_TRUE(Eval<bool>("return copied.x == 9 and copied + copied == Engine.Vector3(18, 0, 0)"));
    EXPECT_EQ(Eval<std::string>("return tostring(Engine.Vector2(1, 2.5))"), "(1, 2.5)");
    // Alpha is left out here and comes out as 1.
    EXPECT_TRUE(Eval<bool>("local c = Engine.Color(1, 0, 0); return c.a == 1 and c.r == 1"));
}

TEST_F(HostTypesTest, EngineObjectsAreThemselvesAndADestroyedOneRaises)
{
    engine::GameObject* object = engine::GameObject::Create("Hero");
    object->GetTransform()->SetLocalPosition(engine::Vector3(1, 2, 3));
    Lua().Set("hero", object);

    EXPECT_TRUE(Eval<bool>("return hero.name == 'Hero' and hero.transform.gameObject == hero and "
                           "hero.transform.localPosition == Engine.Vector3(1, 2, 3)"));
    // Assigning a whole vector to the property does reach the transform, unlike changing a field
    // of a vector read from it.
    Lua().DoString("hero.name = 'Renamed'; hero.transform.localPosition = Engine.Vector3(0, 5, 0)", "write");
    EXPECT_EQ(object->GetName(), "Renamed");
    EXPECT_EQ(object->GetTransform()->GetLocalPosition().y, 5.0f);

    // The object goes at once while the global hero still refers to it, so the next two checks use
    // a reference that has outlived its object.
    engine::Object::DestroyImmediate(object);
    EXPECT_THAT(Failure("return hero.name"), HasSubstr("destroyed"));
    // IsAlive answers false for a destroyed object instead of raising, so Lua can ask before it
    // touches a member.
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

    // An unknown slot name gives nil, not an error.
    EXPECT_TRUE(Eval<bool>("return slots:GetSlot('weapon').gameObject.name == 'Hand' and slots:GetSlot('hat') == nil"));
}

TEST_F(HostTypesTest, TheGameCanQuitItself)
{
    // Checked beforehand so that the later true can only come from the Lua call.
    EXPECT_FALSE(engine::Application::IsQuitRequested());

    Lua().DoString("Engine.Application.Quit()", "quit");

    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(HostTypesTest, AServiceThatIsNotRegisteredIsNil)
{
    // The manager is initialised but nothing is registered. Lua then gets nil it can test for, and
    // the failed lookup still leaves one error in the log.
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
    // The pool is drained before anything is loaded, so that work queued there by the save is
    // finished by then.
    engine::ThreadPool::Drain();

    EXPECT_TRUE(Eval<bool>("local ok, text = LocalStorage.FileStorage('slot.sav'):Load(); return ok and text == 'level=3'"));
    // A file that was never saved gives false and an empty string, not nil, so the first result is
    // what tells it from an empty save.
    EXPECT_TRUE(Eval<bool>("local ok, text = LocalStorage.FileStorage('none.sav'):Load(); return not ok and text == ''"));
}

TEST_F(HostTypesTest, ALuaRoutineStepsOncePerFrameAndWaitsForSeconds)
{
    HostServiceManager::Initialize();
    HostServiceManager::InitializeServiceObject();
    HostServiceManager::Register(std::make_shared<Common::GlobalCoroutineRunnerService>());
    // A bare yield waits for the next frame, a yield with a number for that many seconds. steps is
    // a global so that C++ can read the progress between frames.
    Lua().DoString("steps = 0\n"
                   "handle = Corvane.Common.GlobalCoroutineRunnerService.Get():StartCoroutine(function()\n"
                   "  steps = 1; coroutine.yield(); steps = 2; coroutine.yield(0.5); steps = 3 end)",
                   "routine");

    // The first step runs inside StartCoroutine.
    const int atStart = Lua().Get<int>("steps");
    engine::Engine::Step(FRAME);
    const int afterOneFrame = Lua().Get<int>("steps");
    // This frame falls inside the 0.5 second wait, so steps must stay 2. That holds only while
    // FRAME is shorter than the wait.
    engine::Engine::Step(FRAME);
    const int afterTwoFrames = Lua().Get<int>("steps");
    // With the frame before, 41 frames pass after the timed yield. Together they must outlast 0.5
    // seconds, so FRAME has to be above roughly 0.0122 seconds.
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
    // The yield comes before the assert, so the routine fails when a later frame resumes it and
    // not inside StartCoroutine.
    Lua().DoString("Corvane.Common.GlobalCoroutineRunnerService.Get():StartCoroutine(function()\n"
                   "  coroutine.yield(); assert(false, 'routine broke') end)",
                   "routine");

    // More frames than the failure needs: a routine that was resumed or reported again would leave
    // a second entry.
    for (int i = 0; i < 3; ++i)
        engine::Engine::Step(FRAME);

    // Works on a copy of the log and keeps only the exceptions, so entries of other types do not
    // affect the count.
    std::vector<engine::LogEntry> failures = log.Entries();
    std::erase_if(failures, [](const engine::LogEntry& e) { return e.type != engine::LogType::Exception; });
    // Must stop the test on a mismatch, since front() on an empty vector is undefined.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures.front().message, HasSubstr("routine broke"));
    // The traceback is the failed coroutine's, down to the line of the routine that raised.
    EXPECT_THAT(failures.front().stackTrace, HasSubstr("stack traceback"));
    // The chunk is named "routine" and its assert stands on the second line, hence the 2.
    EXPECT_THAT(failures.front().stackTrace, HasSubstr("routine\"]:2"));
    HostServiceManager::Shutdown();
}

// What the engine types' reference says, tried from Lua: each case is a chunk that returns true.
TEST_F(HostTypesTest, TheEngineTypesDoWhatTheirReferenceSays)
{
    // The code is a std::string because the last case joins in values read from C++. They are read
    // when the table is built, so no frame may be stepped before the cases run, or the frame count
    // would differ.
    struct Case {
        const char* name;
        std::string code;
    };
    // Some expected values show edge rules. Lerp from 0 to 2 with factor 3 gives 2, not 6, as the
    // factor is clamped. A zero vector normalises to itself. Child indices start at 0, and one out
    // of range gives nil. Find follows a path from the direct children, so 'C/G' is found and 'G'
    // alone is not. A parent that would close a loop is ignored without an error. Destroying nil
    // is accepted, but destroying the same object twice raises.
    const std::vector<Case> cases = {
        {"vector arithmetic",
         "local V = Engine.Vector3\n"
         "return V.Distance(V(0, 0, 0), V(3, 4, 0)) == 5 and V.Lerp(V(0, 0, 0), V(2, 0, 0), 3) == V(2, 0, 0)\n"
         "  and V().normalized == V() and V(0, 3, 0).normalized == V(0, 1, 0) and Engine.Vector2(3, 4).magnitude == 5\n"
         "  and Engine.Vector2.Distance(Engine.Vector2(1, 1), Engine.Vector2(1, 3)) == 2\n"
         "  and tostring(V(1, 2, 3) * 2) == '(2, 4, 6)' and (V(1, 2, 3) - V(1, 1, 1)) == V(0, 1, 2)"},
        {"a number times a vector raises", "return not pcall(function() return 2 * Engine.Vector3(1, 0, 0) end)"},
        {"rotations in degrees",
         "local e = Engine.Quaternion.Euler(0, 90, 0).eulerAngles\n"
         "return math.abs(e.y - 90) < 1e-3 and Engine.Quaternion.identity.eulerAngles.magnitude < 1e-4"},
        {"colours", "return Engine.Color(1, 0.5, 0).a == 1 and tostring(Engine.Color(1, 0, 0, 0)) == 'RGBA(1, 0, 0, 0)'\n"
                    "  and Engine.Color(0, 0, 1) ~= Engine.Color(0, 0, 1, 0.5)"},
        {"children by index and by path",
         "local p, c, g = Engine.GameObject.Create('P'), Engine.GameObject.Create('C'), Engine.GameObject.Create('G')\n"
         "c.transform:SetParent(p.transform); g.transform:SetParent(c.transform, false)\n"
         "return p.transform.childCount == 1 and p.transform:GetChild(0) == c.transform\n"
         "  and p.transform:GetChild(-1) == nil and p.transform:GetChild(1) == nil\n"
         "  and p.transform:Find('C/G') == g.transform and p.transform:Find('G') == nil and g.transform.parent == c.transform"},
        {"a parent below the object is refused",
         "local a, b = Engine.GameObject.Create('A'), Engine.GameObject.Create('B')\n"
         "b.transform:SetParent(a.transform); a.transform:SetParent(b.transform)\n"
         "return a.transform.parent == nil and b.transform.parent == a.transform"},
        {"the last sibling",
         "local p, one, two = Engine.GameObject.Create('P'), Engine.GameObject.Create('1'), Engine.GameObject.Create('2')\n"
         "one.transform:SetParent(p.transform); two.transform:SetParent(p.transform); one.transform:SetAsLastSibling()\n"
         "return p.transform:GetChild(1) == one.transform"},
        {"placement",
         "local go = Engine.GameObject.Create('Placed'); go.layer = 5\n"
         "go.transform.localScale = Engine.Vector3(2, 2, 2); go.transform.localEulerAngles = Engine.Vector3(0, 90, 0)\n"
         "return go.layer == 5 and go.transform.localScale == Engine.Vector3(2, 2, 2)\n"
         "  and math.abs(go.transform.localEulerAngles.y - 90) < 1e-3\n"
         "  and math.abs(go.transform.localRotation.eulerAngles.y - 90) < 1e-3"},
        {"activity follows the parents",
         "local p, c = Engine.GameObject.Create('P'), Engine.GameObject.Create('C'); c.transform:SetParent(p.transform)\n"
         "p:SetActive(false)\n"
         "return not p.activeSelf and c.activeSelf and not c.activeInHierarchy"},
        {"identity and destruction",
         "local a, b = Engine.GameObject.Create('A'), Engine.GameObject.Create('B')\n"
         "local distinct = math.type(a:GetInstanceID()) == 'integer' and a:GetInstanceID() ~= b:GetInstanceID()\n"
         "Engine.Object.Destroy(nil); Engine.Object.Destroy(a)\n"
         "return distinct and not Engine.Object.IsAlive(a) and not pcall(Engine.Object.Destroy, a) and a ~= b\n"
         "  and b.transform.gameObject == b and Engine.Object.IsAlive(b) and not Engine.Object.IsAlive(42)"},
        {"the application, the screen and the clock",
         "return Engine.Application.GetPersistentDataPath() == '" + engine::Application::GetPersistentDataPath() + "'\n"
         "  and Engine.Application.GetVersion() == '" + engine::Application::GetVersion() + "'\n"
         "  and Engine.Application.IsDevelopmentBuild() == false\n"
         "  and Engine.Screen.GetWidth() == " + std::to_string(engine::Screen::GetWidth()) + "\n"
         "  and Engine.Screen.GetHeight() == " + std::to_string(engine::Screen::GetHeight()) + "\n"
         "  and Engine.Time.GetFrameCount() == " + std::to_string(engine::Time::GetFrameCount()) + "\n"
         "  and Engine.Time.GetTime() >= 0 and Engine.Time.GetDeltaTime() >= 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Eval<bool>(c.code));
    }
}

// The INI reader's lookups as the Lua program makes them on the settings of this run.
TEST_F(HostTypesTest, TheSettingsAnswerEachLookupAsTheirReferenceSays)
{
    Common::IniRead::SetSystemSetting(
        Common::IniRead::ParseText("[GAME]\nMode = hard\nCount = 3\nRatio = 0.5\nOn = 1\nOff = yes\nWord = x\n"));
    struct Case {
        const char* name;
        const char* code;
    };
    // What is missing matters. For strings, an absent key gives nil but an absent section gives an
    // empty string. Numbers fall back to 0 for an absent key, yet raise when the text is no
    // number, as with Word = x. Of the booleans, 1 is true while yes is false.
    const std::vector<Case> cases = {
        {"sections", "return ini:SectionExist('GAME') and not ini:SectionExist('NONE')"},
        {"strings", "return ini:GetString('GAME', 'Mode') == 'hard' and ini:GetString('GAME', 'None') == nil\n"
                    "  and ini:GetString('NONE', 'Mode') == ''"},
        {"integers", "return ini:GetInt('GAME', 'Count') == 3 and ini:GetInt('GAME', 'None') == 0\n"
                     "  and not pcall(ini.GetInt, ini, 'GAME', 'Word')"},
        {"booleans", "return ini:GetBool('GAME', 'On') and not ini:GetBool('GAME', 'Off') and not ini:GetBool('NONE', 'On')"},
        {"numbers", "return ini:GetDouble('GAME', 'Ratio') == 0.5 and ini:GetDouble('GAME', 'None') == 0\n"
                    "  and not pcall(ini.GetDouble, ini, 'GAME', 'Word')"},
    };
    Lua().DoString("ini = Corvane.Common.IniRead.SystemSetting", "settings");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Eval<bool>(c.code));
    }
    // Assigning nil from Lua clears the setting held on the C++ side, which the next line reads
    // back.
    Lua().DoString("Corvane.Common.IniRead.SystemSetting = nil", "clear");
    EXPECT_EQ(Common::IniRead::GetSystemSetting(), nullptr);
}

// The reference shows each text as "usage: description". A text without a description, or whose usage names
// another member (a line copied from a neighbour), would mislead whoever writes the game's Lua.
TEST(HostTypeDocs, EveryRegisteredNameSaysHowItIsUsedAndWhatItDoes)
{
    interop::State lua;
    RegisterHostTypes(lua);
    for (const interop::Doc& doc : lua.Docs()) {
        SCOPED_TRACE(doc.kind + " " + doc.name);
        EXPECT_FALSE(doc.text.empty());
        // A class only needs some text; the usage form below applies to its members.
        if (doc.kind == "class")
            continue;
        const std::size_t colon = doc.text.find(": ");
        // Has to hold before colon is used: npos would break the arithmetic below. A failure ends
        // the whole test, leaving later entries unchecked.
        ASSERT_NE(colon, std::string::npos) << doc.text;
        EXPECT_GT(doc.text.size(), colon + 2) << doc.text;
        // Metamethods are exempt from the name check below, but not from the usage form.
        if (doc.kind == "metamethod")
            continue;
        // A constructor is looked up by the last part of its owner: Engine.Vector3 gives Vector3.
        // For other members the owner and one separator are cut off: with that 14-character owner,
        // Engine.Vector3.Distance is cut at 15 and leaves Distance.
        const std::string member = doc.kind == "constructor" ? doc.owner.substr(doc.owner.rfind('.') + 1)
                                                             : doc.name.substr(doc.owner.size() + 1);
        // Searches only the usage part. The name must follow a dot or colon and must not run on
        // into a longer one, so GetInt is not satisfied by GetInteger. It enters the pattern
        // unescaped and so has to be a plain identifier.
        EXPECT_TRUE(std::regex_search(doc.text.substr(0, colon), std::regex("[.:]" + member + "(?![A-Za-z0-9_])")))
            << doc.text;
    }
}

} // namespace
