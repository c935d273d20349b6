// The Lua host: base modules, module precedence (hot-fix, packed, once only), log redirection, start-up and
// teardown against the test program.
#include "tests/lua/lua_test_support.h"

#include "core/errors.h"

#include <gmock/gmock.h>

#include <thread>

using namespace Corvane;
using namespace CorvaneTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Starts Lua hosts on the packed test program and checks them by what Lua returns, what reaches
// the log and which handles are left. The fixture has packed the archive before a test begins, so
// a test first changes the shipped or persistent folder and then starts the host. A required
// module is looked for as a hot-fix file and then among the packed entries, and its text is
// compiled under a chunk name the tests read back. Loading the program, starting it with StartUp
// and ending it with Destroy are separate stages, and each has its own way of failing.
class LuaVMTest : public LuaHostTest {
protected:
    // The entries of the test program as packed into the shipped folder.
    std::vector<LuaArchiveEntry> ShippedProgram() const
    {
        // Tests that need a changed archive start from these entries, because a host cannot start
        // without the base modules among them.
        const std::string bytes = folders.shipped.Read("BuiltInData");
        return ReadLuaArchive(ByteArray(bytes.begin(), bytes.end()));
    }
};

TEST_F(LuaVMTest, InitializeLoadsTheBaseModulesAndKeepsTheProgramsHandles)
{
    std::vector<std::string> fired;
    // The handlers are added before StartHost because both events fire while the host initialises.
    LuaVM::OnVMCreated().Add([&] { fired.push_back("created"); });
    LuaVM::OnPreRequestLoaded().Add([&] { fired.push_back("preRequest"); });

    const auto host = StartHost();

    EXPECT_THAT(fired, ElementsAre("created", "preRequest"));
    EXPECT_TRUE(host->OnInit());
    EXPECT_TRUE(host->OnDestroy());
    EXPECT_TRUE(host->OnClearCache());
    // "base.LuaBindingBase" declared its class through the callback that "base.class" was given.
    EXPECT_NE(LuaVM::GetLuaClass(Lua().Get<interop::Table>("LuaBindingBase")), nullptr);
    EXPECT_GT(host->Memory(), 0);
    EXPECT_EQ(host->ServiceType(), 12);
}

TEST_F(LuaVMTest, APackedModuleIsServedOnceUnderItsEntryName)
{
    StartHost();

    // The dotted name becomes the path ui/main.lua, and the leading "@" is Lua's mark for a chunk
    // name that is a file name.
    EXPECT_EQ(Eval<std::string>("return require('ui.main').source"), "@ui/main.lua");
    log.Clear();
    // Clearing package.loaded makes require search again instead of returning the cached table.
    // The first require has used up the packed entry, so this one fails.
    const std::string failure = Eval<std::string>(
        "package.loaded['ui.main'] = nil; local ok, message = pcall(require, 'ui.main'); return message");

    EXPECT_THAT(failure, HasSubstr("ui.main"));
    EXPECT_EQ(log.Count(engine::LogType::Warning, "ui/main.lua not found in packed lua."), 1);
}

TEST_F(LuaVMTest, AHotfixFileWinsOnEveryLoadUnderTheDoubledExtension)
{
    WriteHotfix("ui/main.lua", "return { source = debug.getinfo(1, 'S').source, hotfix = true }");
    StartHost();

    // A hot-fix file is read again on each load, unlike a packed entry, so two loads give the same
    // source and two warnings.
    for (int load = 0; load < 2; ++load) {
        EXPECT_EQ(Eval<std::string>("package.loaded['ui.main'] = nil; return require('ui.main').source"),
                  "@ui/main.lua.lua");
    }
    const std::string path = LuaVM::LUA_DEBUG_DIRECTORY() + "ui/main.lua";
    EXPECT_EQ(log.Count(engine::LogType::Warning, "HOTFIX FILE : " + path), 2);

    // The packed entry was never handed out: it is still there once the hot-fix file is gone.
    std::filesystem::remove(path);
    EXPECT_EQ(Eval<std::string>("package.loaded['ui.main'] = nil; return require('ui.main').source"), "@ui/main.lua");
}

TEST_F(LuaVMTest, AFolderInTheHotfixFolderIsNoHotfixFile)
{
    // Creates a directory whose own name is main.lua, so a mere test for existence would take it
    // for the hot-fix file.
    std::filesystem::create_directories(folders.persistent.Path() / "Lua" / "ui" / "main.lua");
    StartHost();

    EXPECT_EQ(Eval<std::string>("return require('ui.main').source"), "@ui/main.lua");
    EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
}

TEST_F(LuaVMTest, TheLaterOfTwoArchiveEntriesOfOneNameIsServed)
{
    std::vector<LuaArchiveEntry> entries = ShippedProgram();
    // The end pointer is text plus strlen, which leaves the terminating zero out of the module's
    // bytes.
    for (const char* text : {"return 'first'", "return 'second'"})
        entries.push_back({"dup.lua", ByteArray(text, text + std::strlen(text))});
    WriteLuaArchive(folders.shipped.Path() / "BuiltInData", entries);
    StartHost();

    EXPECT_EQ(Eval<std::string>("return require 'dup'"), "second");
}

TEST_F(LuaVMTest, APersistentArchiveTakesPrecedenceOverTheShippedOne)
{
    std::vector<LuaArchiveEntry> entries = ShippedProgram();
    const std::string text = "return { source = 'persistent copy' }";
    // The copied archive already holds a ui/main.lua. The added one comes later under the same
    // name and is therefore served, which tells this archive apart from the shipped one.
    entries.push_back({"ui/main.lua", ByteArray(text.begin(), text.end())});
    WriteLuaArchive(folders.persistent.Path() / "BuiltInData", entries);
    StartHost();

    EXPECT_EQ(Eval<std::string>("return require('ui.main').source"), "persistent copy");
}

// Precompiled chunks from any loader, the persistent data folder included, are refused.
TEST_F(LuaVMTest, ModulesLoadAsTextOnly)
{
    StartHost();
    const std::string bytecode = Eval<std::string>("return string.dump(function() return 'compiled' end)");
    // The file is written after the start and is still found, since the hot-fix folder is
    // consulted when a module is required.
    WriteHotfix("compiled.lua", bytecode);

    const std::string failure = Eval<std::string>("local ok, message = pcall(require, 'compiled'); return message");

    EXPECT_THAT(failure, HasSubstr("binary"));
}

TEST_F(LuaVMTest, LoadFileAtPathPassesTheNameAsDataNotAsCode)
{
    const auto host = StartHost();
    Lua().Set("Injected", false);

    // Each name would end a quoted or long-bracket string if it were pasted into source text, and
    // two would then set Injected. Taken as data they are just modules that do not exist, so the
    // call throws and Injected stays false.
    for (const std::string name : {"x') Injected = true --", "x'", "x\"]] Injected = true --[["}) {
        EXPECT_THROW(host->LoadFileAtPath(name), interop::LuaError) << name;
        EXPECT_FALSE(Lua().Get<bool>("Injected")) << name;
    }
    EXPECT_EQ(log.Count(engine::LogType::Warning, "x') Injected = true --.lua not found in packed lua."), 1);

    const std::vector<interop::Value> results = host->LoadFileAtPath("ui.main");
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front().As<interop::Table>().Get<std::string>("source"), "@ui/main.lua");
}

TEST_F(LuaVMTest, PrintWarnAndErrorWriteToTheEngineLog)
{
    StartHost();
    // Drops the messages of the start-up, because the checks below compare whole lists.
    log.Clear();

    // The host's error logs its text and returns, so the statements after it run and AfterError is
    // set. Arguments are joined with four spaces, nil is printed as text, and print() logs an
    // empty line.
    Lua().DoString("print('a', 1, nil); warn('w', true); error('x'); print(); AfterError = true", "test");

    EXPECT_EQ(log.Messages(engine::LogType::Log), (std::vector<std::string>{"a    1    nil", ""}));
    EXPECT_EQ(log.Messages(engine::LogType::Warning), std::vector<std::string>{"w    true"});
    EXPECT_EQ(log.Messages(engine::LogType::Error), std::vector<std::string>{"x\n"});
    EXPECT_TRUE(Lua().Get<bool>("AfterError"));
}

TEST_F(LuaVMTest, PrintRaisesWhatTostringRaises)
{
    StartHost();

    // The metamethod raises through assert because error only writes to the log here.
    const std::string failure = Eval<std::string>(
        "local bad = setmetatable({}, { __tostring = function() assert(false, 'no text') end })\n"
        "local ok, message = pcall(print, 'a', bad); return message");

    EXPECT_THAT(failure, HasSubstr("no text"));
    // The 'a' had no trouble, yet nothing was logged: a line is written only once all its
    // arguments have become text.
    EXPECT_EQ(log.Count(engine::LogType::Log), 0);
}

TEST_F(LuaVMTest, TheBuiltinModulesAreThere)
{
    StartHost();

    EXPECT_EQ(Eval<std::string>("return require('cjson').encode({ 1, 2 })"), "[1,2]");
    // Compared with >= because two readings in a row may be equal.
    EXPECT_TRUE(Eval<bool>("local chronos = require 'chronos'; local a = chronos.nanotime(); "
                           "return chronos.nanotime() >= a"));
}

TEST_F(LuaVMTest, InitializeFailsWithoutTheArchive)
{
    // The constructor had packed this archive and the persistent folder holds none, so the host
    // finds no program at all.
    std::filesystem::remove(folders.shipped.Path() / "BuiltInData");

    EXPECT_ANY_THROW(StartHost());
}

TEST_F(LuaVMTest, InitializeFailsForABaseModuleOfTheWrongKind)
{
    // The module compiles and runs, but gives a number, so the failure is an
    // InvalidOperationException and not the LuaError of a module that does not compile.
    WriteHotfix("PreRequest.lua", "return 42");

    EXPECT_THROW(StartHost(), InvalidOperationException);
}

TEST_F(LuaVMTest, StartUpCallsInitWithTheModuleLoaderAndBindsTheMessageService)
{
    const auto host = StartHost();
    EXPECT_TRUE(host->Loaded());
    EXPECT_TRUE(host->StartUp());

    EXPECT_EQ(TraceLines().front(), "init function");
    EXPECT_TRUE(host->SendHostMessage());
    // The loader gives the module's source text and does not run it. Nothing has required ui.main
    // before in this test, so its packed entry is still there.
    EXPECT_EQ(Eval<std::string>("return require('PreRequest').loader('ui.main')"),
              "-- A module with a dotted name: it reports the chunk name it was compiled under.\n"
              "return { source = debug.getinfo(1, \"S\").source }\n");
    // A miss is nil plus one warning, not an error.
    EXPECT_TRUE(Eval<bool>("return require('PreRequest').loader('nowhere') == nil"));
    EXPECT_EQ(log.Count(engine::LogType::Warning, "nowhere.lua not found in packed lua."), 1);

    // Binding code runs in "_BindingEnv", not in the globals.
    host->DoBindingString("bound = 5", "binding");
    EXPECT_EQ(Eval<int>("return _BindingEnv.bound"), 5);
    // rawget looks at the globals table itself, past any metatable.
    EXPECT_TRUE(Eval<bool>("return rawget(_G, 'bound') == nil"));
}

TEST_F(LuaVMTest, AFailingInitIsLoggedWithItsTraceback)
{
    const auto host = StartHost();
    // The test program reads this global when init runs, so it is set between the start of the
    // host and StartUp.
    Lua().Set("FailInit", true);

    EXPECT_FALSE(host->StartUp());

    const auto entries = log.Entries();
    const auto failure = std::find_if(entries.begin(), entries.end(),
                                      [](const engine::LogEntry& e) { return e.type == engine::LogType::Exception; });
    // Stops here if no exception was logged, since the lines below dereference the iterator.
    ASSERT_NE(failure, entries.end());
    EXPECT_THAT(failure->message, HasSubstr("init failed on purpose"));
    EXPECT_THAT(failure->stackTrace, HasSubstr("stack traceback"));
    EXPECT_THAT(failure->stackTrace, HasSubstr("PreRequest.lua"));
}

TEST_F(LuaVMTest, AProgramThatFailedToLoadIsNotStarted)
{
    WriteHotfix("base/LuaBindingBase.lua", "this does not compile");
    // Built by hand because StartHost would throw before returning the host, and the checks below
    // need the host after its failed Initialize.
    const auto host = std::make_shared<LuaVM>(&RegisterHostTypes);
    EXPECT_THROW(host->Initialize(), interop::LuaError);
    EXPECT_FALSE(host->Loaded());
    // PreRequest had loaded, but init would run a program without its last base module.
    EXPECT_TRUE(host->OnInit());
    try {
        host->StartUp();
        ADD_FAILURE() << "a program that failed to load was started";
    } catch (const InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "The Lua program failed to load: it is not started.");
    }
    EXPECT_TRUE(Lua().Get<interop::Value>("_HostMessageService").IsNil()) << "init ran";
}

TEST_F(LuaVMTest, AProgramWithoutInitIsNotStarted)
{
    // The module is a table, so loading succeeds; only StartUp finds init missing, and it reports
    // that by false and a logged error instead of an exception.
    WriteHotfix("PreRequest.lua", "return { shutdown = function() end }");
    const auto host = StartHost();

    EXPECT_TRUE(host->Loaded());
    EXPECT_FALSE(host->StartUp());
    EXPECT_EQ(log.Count(engine::LogType::Error, "The Lua program has no init function: it is not started."), 1);
}

TEST_F(LuaVMTest, DestroyCallsShutdownThenClearCacheAndGoesOnWhenEitherFails)
{
    const auto host = StartHost();
    host->StartUp();
    Lua().Set("FailShutdown", true);
    Lua().Set("FailClearCache", true);
    bool quitting = false;
    LuaVM::OnVMQuiting().Add([&] { quitting = true; });
    // An empty handler, so that the count of 0 after Destroy shows that handlers were removed and
    // not that none existed.
    LuaVM::OnVMCreated().Add([] {});

    EXPECT_NO_THROW(host->Destroy());

    const std::vector<std::string> trace = TraceLines();
    // Only the last two lines are compared, because start-up has already written to the trace.
    EXPECT_THAT(std::vector<std::string>(trace.end() - 2, trace.end()), ElementsAre("shutdown", "clearCache"));
    EXPECT_EQ(log.Count(engine::LogType::Exception), 2);
    EXPECT_TRUE(quitting);
    EXPECT_EQ(LuaVM::OnVMQuiting().Count(), 0u);
    EXPECT_EQ(LuaVM::OnVMCreated().Count(), 0u);
    // Destroy lets go of the init and destroy handles but keeps the one for clearing the cache.
    EXPECT_FALSE(host->OnInit());
    EXPECT_FALSE(host->OnDestroy());
    EXPECT_TRUE(host->OnClearCache());
    // The environment stays.
    EXPECT_EQ(Eval<int>("return 1 + 1"), 2);
}

TEST_F(LuaVMTest, UpdateFreesWhatHandlesDroppedOnOtherThreadsHeld)
{
    const auto host = StartHost();
    // The table holds its value weakly, so once the script has ended only the C++ handle keeps
    // that value alive.
    Lua().DoString("weak = setmetatable({}, { __mode = 'v' }); weak[1] = {}", "weak");
    auto held = std::make_unique<interop::Table>(Eval<interop::Table>("return weak[1]"));
    const auto collectedNow = [this] {
        Lua().CollectGarbage();
        return Eval<bool>("return weak[1] == nil");
    };

    // A Lua state must not be used from two threads at once, so dropping the handle here only
    // leaves the release pending. The join makes sure the drop has happened before the next check;
    // the value survives a collection until Update runs on the host's thread.
    std::thread([&held] { held.reset(); }).join();
    EXPECT_FALSE(collectedNow());
    host->Update();
    EXPECT_TRUE(collectedNow());
}

} // namespace

namespace {

using ServiceLifetimeTest = LuaAssetHostTest;

// Services reach Lua by plain pointer; once the registry has destroyed one, a Lua reference to it raises instead of
// reading freed memory.
TEST_F(ServiceLifetimeTest, AServiceKeptByLuaReadsAsDestroyedAfterTheTeardown)
{
    Lua().DoString("assets = Corvane.Asset.AssetService.Get()", "keep");
    EXPECT_TRUE(Eval<bool>("return assets:Exist('Nothing/Here.txt') == false"));
    // The Lua environment outlives the registry's shutdown, so the next line can still run code
    // against the kept reference. TearDown calls Shutdown a second time.
    Corvane::Common::HostServiceManager::Shutdown();
    EXPECT_THAT(Eval<std::string>("local ok, e = pcall(function() return assets:Exist('x') end) return tostring(e)"),
                HasSubstr("attempt to use a destroyed Corvane.Asset.AssetService"));
}

} // namespace
