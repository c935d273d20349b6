// The start-up sequence driven through the engine's real load stages and frames.
#include "core/start_up/app_start_up.h"
#include "core/start_up/device_report.h"
#include "core/start_up/static_service_initializer.h"

#include "core/host_service_manager.h"
#include "asset/asset_service.h"
#include "diagnostics/in_game_console.h"
#include "diagnostics/error_log_to_file.h"
#include "diagnostics/udp_socket.h"
#include "ui/i18n_service.h"

#include "engine/application.h"
#include "engine/device_info.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/online_services.h"
#include "engine/scene.h"
#include "engine/tween_engine.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/rich_text_settings.h"

#include "tests/lua/lua_test_support.h"
#include "tests/support/log_server_client.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/real_time_frames.h"
#include "tests/support/tcp_stub_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using CorvaneTest::DataFolders;
using CorvaneTest::FRAME;
using CorvaneTest::LogCapture;
using CorvaneTest::PackTestProgram;
using Corvane::StaticServiceInitializer;
using Corvane::Common::HostServiceManager;
using engine::Application;
using engine::LoadStage;
using engine::LogType;


// Drives the start-up through the engine's load stages and frames, and checks which services are
// registered when, what is logged, and how far the sequence gets if a step fails. The fixture
// prepares folders, settings and a Lua program; Boot then runs the stages, and StepFrames the
// second half. Tests change files, device values and hooks before Boot, because the stages read
// them. The service registry, device values and application settings are shared by the process, so
// tests that boot several times shut the engine down between cases.
std::vector<int> OccupiedSlots()
{
    std::vector<int> slots;
    for (int slot = 0; slot < HostServiceManager::SLOT_COUNT; ++slot) {
        if (HostServiceManager::TryGetAtIndex<Corvane::Common::IService>(slot))
            slots.push_back(slot);
    }
    return slots;
}

// Recognizes the report by its type and first word. A plain function, so that its address can be
// passed to Entries.
bool IsDeviceReport(const engine::LogEntry& entry)
{
    return entry.type == LogType::Warning && entry.message.starts_with("Engine:");
}

class StartUpTest : public ::testing::Test {
protected:
    // Sets up a start-up that succeeds; a test then removes or replaces what it needs different
    // before it boots.
    void SetUp() override
    {
        WriteShippedSettings("[GAME]\nSettingVersion=1\nMode=Development\n");
        m_folders.shipped.WriteStartUpAssets();
        // The Lua test program, which the second half registers, asks for its quality and starts.
        PackTestProgram(m_folders.shipped.Path() / "BuiltInData");
        // Registered here, ahead of the test body, so a hook that a test adds runs behind the
        // start-up's hook of the same stage.
        StaticServiceInitializer::RegisterHooks();
    }

    // Also runs after tests that have shut the engine down themselves, so Shutdown must bear being
    // called again.
    void TearDown() override
    {
        engine::Engine::Shutdown();
    }

    // Tests call this again after SetUp to replace the default text; it has to happen before Boot,
    // since the settings are read at stage 1.
    void WriteShippedSettings(const std::string& text)
    {
        m_folders.shipped.Write("Config/SystemSetting.ini", text);
    }

    // The first scene as the host builds it: one object with the start-up component.
    void Boot()
    {
        engine::BootOptions options;
        options.buildFirstScene = [this](engine::Scene&) {
            // The state is recorded while the first scene is being built, because after Boot it
            // could no longer be told whether the earlier stages had done this work.
            m_tweensReadyAtSceneBuild = engine::TweenEngine::IsInitialized();
            const engine::RichTextSettings* settings = engine::RichTextSettings::GetDefaultSettings();
            // Zero stands for no settings at all, so a missing object is not dereferenced.
            m_richTextFontSizeAtSceneBuild = settings ? settings->GetDefaultFontSize() : 0.0f;
            engine::GameObject::Create("AppStartUp")->AddComponent<Game::AppStartUp>();
        };
        engine::Engine::Boot(std::move(options));
    }

    void StepFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            engine::Engine::Step(FRAME);
    }

    // Takes a plain function pointer, so a lambda passed here must not capture. The entries keep
    // their log order, and the result is empty if none match.
    std::vector<engine::LogEntry> Entries(bool (*match)(const engine::LogEntry&)) const
    {
        std::vector<engine::LogEntry> found;
        // Held in a local so that both iterators below belong to the same container.
        const std::vector<engine::LogEntry> entries = m_log.Entries();
        std::copy_if(entries.begin(), entries.end(), std::back_inserter(found), match);
        return found;
    }

    // The file goes into the persistent folder's Lua directory, where start-up takes it in place
    // of the packed script of that name. Write it before the Lua program loads.
    void WriteHotfix(const std::string& relative, const std::string& text)
    {
        m_folders.persistent.Write("Lua/" + relative, text);
    }

    // A Lua program that prints its quality request and its start, so the engine log shows both.
    void WriteProgramThatPrints()
    {
        WriteHotfix("PreRequest.lua", "require 'base.ServiceManager'; require 'service.TickService'\n"
                                      "function Global_QualitySelector(f, n) print('quality', f, n) return QualityName end\n"
                                      "return { init = function() print('started') end }");
    }

    // Matches the beginning of the message, so an empty prefix counts all entries of the type.
    int CountLogged(LogType type, const std::string& prefix) const
    {
        const std::vector<engine::LogEntry> entries = m_log.Entries();
        return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const engine::LogEntry& entry) {
            return entry.type == type && entry.message.starts_with(prefix);
        }));
    }

    // True for one or more entries; use CountLogged where the number matters.
    bool Logged(LogType type, const std::string& message) const
    {
        return m_log.Count(type, message) > 0;
    }

    DataFolders m_folders;
    LogCapture m_log;
    bool m_tweensReadyAtSceneBuild = false;
    float m_richTextFontSizeAtSceneBuild = 0.0f;
};

TEST_F(StartUpTest, StagesFillTheRegistryInOrder)
{
    std::vector<int> afterStage1;
    std::vector<int> beforeSceneLoad;
    std::vector<int> afterStage5;
    // Starts with the value the test rejects, so a hook that does not run cannot pass unnoticed.
    bool serviceObjectBeforeStage5 = true;
    bool initializedAfterStage1 = false;
    // Added after the start-up hooks, so each runs right after them within its stage.
    Application::AddLoadStageHook(LoadStage::AfterAssembliesLoaded, [&] {
        afterStage1 = OccupiedSlots();
        initializedAfterStage1 = HostServiceManager::Initialized();
    });
    Application::AddLoadStageHook(LoadStage::BeforeSceneLoad, [&] {
        beforeSceneLoad = OccupiedSlots();
        serviceObjectBeforeStage5 = HostServiceManager::Instance() != nullptr;
    });
    Application::AddLoadStageHook(LoadStage::AfterSceneLoad, [&] { afterStage5 = OccupiedSlots(); });

    Boot();

    EXPECT_TRUE(initializedAfterStage1);
    EXPECT_EQ(afterStage1, (std::vector<int>{0, 1, 3, 5}));
    // The same four slots as after stage 1: BeforeSceneLoad does its work without registering a
    // service.
    EXPECT_EQ(beforeSceneLoad, (std::vector<int>{0, 1, 3, 5}));
    // The registry already holds services here although its scene object does not exist yet; the
    // slots do not depend on that object.
    EXPECT_FALSE(serviceObjectBeforeStage5);
    // Stage 5 adds slots 9 and 10. The slots of the second half are still empty, since no frame
    // has been stepped.
    EXPECT_EQ(afterStage5, (std::vector<int>{0, 1, 3, 5, 9, 10}));
    ASSERT_NE(HostServiceManager::Instance(), nullptr);
    EXPECT_EQ(HostServiceManager::Instance()->GetGameObject()->GetName(), "HostServiceManager");
    EXPECT_EQ(Application::GetTargetFrameRate(), 60);
}

TEST_F(StartUpTest, RichTextSettingsAndTweensAreSetUpBeforeTheFirstSceneLoads)
{
    // Replaces the settings file from SetUp; the size 30 is then looked for while the scene is
    // built and again after the sweeps.
    m_folders.shipped.Write("Assets/RichText/Res/RichText Settings.asset",
                            R"({"type": "RichTextSettings", "defaultFontSize": 30})");
    Boot();

    EXPECT_EQ(m_richTextFontSizeAtSceneBuild, 30.0f);
    EXPECT_TRUE(m_tweensReadyAtSceneBuild);
    EXPECT_FALSE(engine::TweenEngine::GetRecycleAllByDefault());
    EXPECT_TRUE(engine::TweenEngine::GetUseSafeMode());
    EXPECT_EQ(engine::TweenEngine::GetLogBehaviour(), engine::LogBehaviour::Default);
    // Its reference is never given back: the cache keeps the settings past the sweeps' grace of 10 seconds.
    StepFrames(11 * 60);
    ASSERT_NE(engine::RichTextSettings::GetDefaultSettings(), nullptr);
    EXPECT_EQ(engine::RichTextSettings::GetDefaultSettings()->GetDefaultFontSize(), 30.0f);
}

TEST_F(StartUpTest, MissingRichTextSettingsEndTheStageBeforeTheTweens)
{
    // Takes away a file that SetUp wrote. Loading the settings comes before the tween set-up in
    // the same stage, so the exception leaves the tweens uninitialized.
    fs::remove(m_folders.shipped.Path() / "Assets/RichText/Res/RichText Settings.asset");
    Boot();

    EXPECT_FALSE(m_tweensReadyAtSceneBuild);
    EXPECT_EQ(engine::RichTextSettings::GetDefaultSettings(), nullptr);
    EXPECT_EQ(CountLogged(LogType::Exception, "The rich-text settings \"Assets/RichText/Res/RichText Settings.asset\" "
                                              "did not load."),
              1);
    // The later stages still run.
    EXPECT_NE(HostServiceManager::Instance(), nullptr);
}

TEST_F(StartUpTest, OnlineServicesEnvironmentFollowsTheBuild)
{
    struct Case {
        bool developmentBuild;
        std::string environment;
    };
    const std::vector<Case> cases = {{true, "dev"}, {false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.developmentBuild ? "development build" : "release build");
        // Other cases have already raised this counter, so only the difference tells what this
        // component did.
        const int callsBefore = engine::OnlineServices::GetInitializeCallCount();
        // Must be set before the component is added, because the environment is chosen as the
        // component wakes.
        Application::SetIsDevelopmentBuild(c.developmentBuild);
        // A start-up component in a scene of its own: the first half runs as it wakes.
        engine::GameObject::Create("AppStartUp")->AddComponent<Game::AppStartUp>();
        EXPECT_EQ(engine::OnlineServices::GetInitializeCallCount(), callsBefore + 1);
        EXPECT_EQ(engine::OnlineServices::GetEnvironment(), c.environment);
    }
}

TEST_F(StartUpTest, SecondHalfRunsInALaterFrameAfterStage5)
{
    bool secondHalfBeforeStage5Ended = true;
    Application::AddLoadStageHook(LoadStage::AfterSceneLoad, [&] {
        // Data collection is started by the second half and so serves as the sign that it has
        // begun.
        secondHalfBeforeStage5Ended = engine::Analytics::IsDataCollectionStarted();
        // A marker in the log, against which the position of the device report is compared below.
        engine::Log::Info("stage 5 done");
    });

    Boot();
    EXPECT_FALSE(secondHalfBeforeStage5Ended);
    EXPECT_FALSE(engine::Analytics::IsDataCollectionStarted());
    EXPECT_TRUE(Entries(&IsDeviceReport).empty());

    // The online services stand-in completes in the first frame's pump: the earliest possible moment.
    StepFrames(1);
    EXPECT_TRUE(engine::Analytics::IsDataCollectionStarted());
    EXPECT_EQ(engine::TweenEngine::GetTweenersCapacity(), 500);
    EXPECT_EQ(engine::TweenEngine::GetSequencesCapacity(), 50);
    const std::vector<engine::LogEntry> entries = m_log.Entries();
    // Both searches run over one vector, so comparing the iterators compares log order. If the
    // marker were missing, this would be the end iterator and the comparison below would fail.
    const auto stage5 = std::find_if(entries.begin(), entries.end(),
                                     [](const engine::LogEntry& e) { return e.message == "stage 5 done"; });
    const auto report = std::find_if(entries.begin(), entries.end(), &IsDeviceReport);
    ASSERT_NE(report, entries.end());
    EXPECT_LT(stage5, report);

    // The routine ends after its last step: later frames report nothing more.
    StepFrames(5);
    // Six frames have run by now; a routine that started over would have logged a second report.
    EXPECT_EQ(Entries(&IsDeviceReport).size(), 1u);
}

TEST_F(StartUpTest, ADevelopmentBuildWithARemoteCommandServerSetConnectsOnceAtStage5)
{
    // Listens before the engine boots, and its port is written into the settings that stage 5
    // reads.
    CorvaneTest::TcpStubServer server;
    WriteShippedSettings("[GAME]\nSettingVersion=1\nMode=Development\n"
                         "[DEBUG]\nRemoteCmdHost=127.0.0.1\nRemoteCmdPort=" + std::to_string(server.Port()) + "\n");
    // Needed along with the server settings for the client to connect.
    Application::SetIsDevelopmentBuild(true);
    engine::DeviceInfo::Current().deviceName = "Dev Phone";
    engine::DeviceInfo::Current().deviceModel = "Stub";
    // The kernel completes a connect that has begun without the frame's pump, so each stage can see whether one has.
    bool connectedBeforeSceneLoad = true;
    bool connectedInStage5 = false;
    Application::AddLoadStageHook(LoadStage::BeforeSceneLoad, [&] {
        // No connection is expected, so this waits out its 50 milliseconds. The flag starts true,
        // so a hook that does not run fails the test.
        connectedBeforeSceneLoad = server.WaitForConnections(1, std::chrono::milliseconds(50));
    });
    // Added after the start-up's hooks: runs after the remote command client's own.
    Application::AddLoadStageHook(LoadStage::AfterSceneLoad, [&] { connectedInStage5 = server.WaitForConnections(1); });

    Boot();
    // The explicit length of 3 keeps the zero byte, which would otherwise end the string. The text
    // after it joins the device name and model set above.
    const std::string hello = std::string("\x01\x10\x00", 3) + "Dev Phone - Stub";
    // Waits until enough bytes have arrived rather than for equality; surplus bytes are caught by
    // the exact comparison further down.
    ASSERT_TRUE(CorvaneTest::StepUntil([&] { return server.Received(0).size() >= hello.size(); }));
    // The second half, the Lua program's start and more frames connect nothing more.
    CorvaneTest::StepFor(std::chrono::milliseconds(100));

    EXPECT_FALSE(connectedBeforeSceneLoad);
    EXPECT_TRUE(connectedInStage5);
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(server.Received(0), hello);
    EXPECT_EQ(m_log.Count(LogType::Warning, "Connect Remote CMD Server."), 1);
    // Shows that the second half did run, so the single connection counted above covers it as
    // well.
    EXPECT_TRUE(engine::Analytics::IsDataCollectionStarted());
}

TEST_F(StartUpTest, DeviceReportIsLoggedAsOneWarningInTheFixedFormat)
{
    // A reference to the process-wide values, changed in place before Boot so that the report
    // picks them up.
    engine::DeviceInfo& device = engine::DeviceInfo::Current();
    device.engineVersion = "2022.3.1f1";
    device.deviceModel = "Pixel 7";
    device.deviceName = "Tester's phone";
    device.deviceType = engine::DeviceType::Handheld;
    device.batteryStatus = engine::BatteryStatus::Discharging;
    // Written with two decimals: 0.456 becomes 0.46 in the battery line.
    device.batteryLevel = 0.456f;
    device.processorType = "ARM64 FP ASIMD AES";
    device.processorCount = 8;
    device.processorFrequency = 2850;
    device.graphicsDeviceName = "Mali-G710";
    device.graphicsDeviceType = engine::GraphicsDeviceType::Vulkan;
    device.graphicsDeviceVendor = "ARM";
    device.graphicsDeviceVersion = "Vulkan 1.3.0";
    device.graphicsMemorySize = 3072;
    // The report puts SM before this number, giving SM50.
    device.graphicsShaderLevel = 50;
    device.operatingSystem = "Android OS 13 / API-33";
    device.systemMemorySize = 7628;
    device.operatingSystemFamily = engine::OperatingSystemFamily::Other;
    device.usesReversedZBuffer = true;
    device.npotSupport = engine::NPOTSupport::Full;
    device.supportsInstancing = true;
    device.maxTextureSize = 16384;
    device.supportsComputeShaders = false;
    // The identifier, the version and the platform make up the second line, "App :
    // dev.corvane.test:1.2.3 IPhone".
    Application::SetIdentifier("dev.corvane.test");
    Application::SetVersion("1.2.3");
    // Not Android: there the settings would be fetched over HTTP from the streaming-assets path.
    Application::SetPlatform(engine::Platform::IPhone);

    Boot();
    StepFrames(2);

    const auto reports = Entries(&IsDeviceReport);
    ASSERT_EQ(reports.size(), 1u);
    // Compares the whole text, so a changed order, separator or trailing line break fails. A new
    // line in the report has to be added here too.
    EXPECT_EQ(reports[0].message,
              "Engine: 2022.3.1f1\n"
              "App : dev.corvane.test:1.2.3 IPhone\n"
              "Device : Pixel 7, Tester's phone, Handheld\n"
              "Battery : Discharging, 0.46\n"
              "Processor : ARM64 FP ASIMD AES, 8, 2850\n"
              "Graphics : Mali-G710, Vulkan, ARM, Vulkan 1.3.0, GMEM : 3072, SM50\n"
              "OS : Android OS 13 / API-33, MEM : 7628, Other\n"
              "UsesReversedZBuffer : True\n"
              "NPOT support : Full, Instancing support : True, Texture Size : 16384, Compute : False");
}

// Calls BuildDeviceReport directly on a device made for each case, so no engine is booted and no
// shared state is touched.
TEST(DeviceReportTest, ValuesAreWrittenByNameFlagsAndTwoDecimals)
{
    struct Case {
        const char* name;
        // A function pointer, so the lambdas in the table must not capture.
        void (*change)(engine::DeviceInfo&);
        const char* line; // the whole line expected in the report
    };
    // A case changes just the fields it is about. The rest of its expected line comes from the
    // loop's fixed names or the defaults of DeviceInfo, such as the Unknown status of the half
    // battery.
    const std::vector<Case> cases = {
        {"unknown battery level", [](engine::DeviceInfo& d) { d.batteryLevel = -1.0f; }, "Battery : Unknown, -1.00"},
        {"full battery", [](engine::DeviceInfo& d) {
             d.batteryStatus = engine::BatteryStatus::Full;
             d.batteryLevel = 1.0f;
         }, "Battery : Full, 1.00"},
        {"half battery", [](engine::DeviceInfo& d) { d.batteryLevel = 0.5f; }, "Battery : Unknown, 0.50"},
        {"forward z buffer", [](engine::DeviceInfo& d) { d.usesReversedZBuffer = false; }, "UsesReversedZBuffer : False"},
        {"restricted npot, no instancing", [](engine::DeviceInfo& d) {
             // Compute support is not set here, so the True in the expected line is the default of
             // DeviceInfo.
             d.npotSupport = engine::NPOTSupport::Restricted;
             d.supportsInstancing = false;
             d.maxTextureSize = 4096;
         }, "NPOT support : Restricted, Instancing support : False, Texture Size : 4096, Compute : True"},
        {"console on GLES3", [](engine::DeviceInfo& d) {
             // The names gpu, vendor and 3.2 come from the loop below; the zeros for GMEM and SM
             // are defaults.
             d.deviceType = engine::DeviceType::Console;
             d.graphicsDeviceType = engine::GraphicsDeviceType::OpenGLES3;
         }, "Graphics : gpu, OpenGLES3, vendor, 3.2, GMEM : 0, SM0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::DeviceInfo device;
        device.graphicsDeviceName = "gpu";
        device.graphicsDeviceVendor = "vendor";
        device.graphicsDeviceVersion = "3.2";
        // Applied after the fixed names, so a case could replace those too.
        c.change(device);
        const std::string report = Game::BuildDeviceReport(device, "id", "1", "Linux");
        // The added line breaks make the search match whole lines, the first and last included:
        // "Battery : Full, 1.00" would not be found inside "Battery : Full, 1.005".
        EXPECT_NE(("\n" + report + "\n").find("\n" + std::string(c.line) + "\n"), std::string::npos) << report;
        // Nine lines joined by eight breaks, with none after the last line.
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 8);
        EXPECT_FALSE(report.ends_with("\n"));
    }
}

TEST_F(StartUpTest, FailedOnlineServicesEndTheRoutineWithTheExceptionLogged)
{
    // Set before Boot, because the initialization begins when the start-up component wakes.
    engine::OnlineServices::SetInitializeFailure("online services unreachable");
    // Taken as a baseline; the capacity must stay as it was if the second half does not reach the
    // tween step.
    const int tweenersBefore = engine::TweenEngine::GetTweenersCapacity();

    Boot();
    StepFrames(3);

    EXPECT_TRUE(Logged(LogType::Exception, "online services unreachable"));
    EXPECT_FALSE(engine::Analytics::IsDataCollectionStarted());
    EXPECT_TRUE(Entries(&IsDeviceReport).empty());
    EXPECT_EQ(engine::TweenEngine::GetTweenersCapacity(), tweenersBefore);
    // What the earlier stages registered stays registered.
    EXPECT_EQ(OccupiedSlots(), (std::vector<int>{0, 1, 3, 5, 9, 10}));
}

TEST_F(StartUpTest, AFailingSettingsServiceIsLoggedAndTheSecondHalfEndsBeforeTheDeviceReport)
{
    fs::remove(m_folders.shipped.Path() / "Config" / "SystemSetting.ini");
    // This program prints when it is asked for the quality and when it starts, so zero such lines
    // show that neither happened.
    WriteProgramThatPrints();
    const int tweenersBefore = engine::TweenEngine::GetTweenersCapacity();

    Boot();
    StepFrames(2);

    // The registry keeps a service whose Initialize threw; the later stages still run, and the second half
    // registers up to the scene-loading service, then ends where the settings are first read.
    EXPECT_EQ(OccupiedSlots(), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}));
    EXPECT_TRUE(Logged(LogType::Exception, "The system settings file has not been read."));
    EXPECT_TRUE(Entries(&IsDeviceReport).empty());
    // Neither the selector nor init was called: the Lua program starts after the point where
    // reading the settings throws.
    EXPECT_EQ(CountLogged(LogType::Log, "quality"), 0);
    EXPECT_EQ(CountLogged(LogType::Log, "started"), 0);
    EXPECT_EQ(engine::TweenEngine::GetTweenersCapacity(), tweenersBefore);
}

TEST_F(StartUpTest, TheStaticTextsComeFromTheGamesTableAndAreMissingWithoutIt)
{
    struct Case {
        bool table;
        std::string text;
        int warnings;
    };
    const Case cases[] = {{true, "Hello\nplayer", 0}, {false, "", 1}};
    WriteProgramThatPrints();
    // The order of the cases matters: the second removes the table file and nothing writes it
    // again, so the case with the table comes first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table ? "with the table" : "without the table");
        if (!c.table)
            fs::remove(m_folders.shipped.Path() / "Assets/Res/Xlsx/StaticText.tsv");
        // Clears what the previous case logged, so that the counts below belong to this case
        // alone.
        m_log.Clear();
        Boot();
        StepFrames(1);

        const auto* i18n = Corvane::UI::i18n::I18nService::Get();
        ASSERT_NE(i18n, nullptr);
        // This lookup has to come before the warnings are counted, since a missing key is reported
        // when it is asked for.
        EXPECT_EQ(i18n->GetText("greeting"), c.text);
        EXPECT_EQ(CountLogged(LogType::Warning, "key greeting not present in static-i18n config"), c.warnings);
        EXPECT_EQ(CountLogged(LogType::Log, "started"), 1);
        // Ends this case's engine so the next one boots with an empty registry.
        engine::Engine::Shutdown();
    }
}

TEST_F(StartUpTest, TheStaticTextServiceIsRegisteredAfterTheTickServiceAndBeforeSceneLoading)
{
    // Its slot taken at stage 5: the second half stops at its registration.
    Application::AddLoadStageHook(LoadStage::AfterSceneLoad, [] {
        // Takes slot 13 with an instance of the test's own, so the registration by the second half
        // throws "Service 13 exist." and ends the routine there.
        HostServiceManager::Register(std::make_shared<Corvane::UI::i18n::I18nService>(nullptr));
    });
    Boot();
    StepFrames(1);

    EXPECT_TRUE(Logged(LogType::Exception, "Service 13 exist."));
    // Compared with the slots in the test of the failing settings service, only 4 is missing: it
    // is filled after 13, while 6, 7, 8 and 12 are filled before it.
    EXPECT_EQ(OccupiedSlots(), (std::vector<int>{0, 1, 3, 5, 6, 7, 8, 9, 10, 12, 13}));
}

TEST_F(StartUpTest, TheInstantiationBudgetIsTheSettingAndZeroWhenAbsent)
{
    struct Case {
        const char* settings;
        float budget;
    };
    const std::vector<Case> cases = {
        {"[GAME]\nSettingVersion=1\nMaxInstantiateDuration=0.004\n", 0.004f},
        {"[GAME]\nSettingVersion=1\n", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteShippedSettings(c.settings);
        // Removes a settings copy that an earlier case may have left in the persistent folder, so
        // this case starts from the shipped text just written.
        fs::remove(m_folders.persistent.Path() / "SystemSetting.ini");
        Boot();
        // A budget that the second half must overwrite.
        Corvane::Asset::AssetService::Require().AfterSceneLoaded(-1.0f);
        StepFrames(1);

        // An exact comparison: the parsed setting must be the same float as the literal, and the
        // absent setting must give zero rather than the -1 put in above.
        EXPECT_EQ(Corvane::Asset::AssetService::Require().SingleFrameMaxInstantiateDuration(), c.budget);
        // The second half has also passed the tween step, so it did not end early with the right
        // budget.
        EXPECT_EQ(engine::TweenEngine::GetTweenersCapacity(), 500);
        engine::Engine::Shutdown();
    }
}

TEST_F(StartUpTest, TheConsoleIsRegisteredUnlessTheModeIsExactlyShipping)
{
    struct Case {
        const char* game;
        bool console;
    };
    // The comparison is case-sensitive and a missing mode counts as not Shipping, so three of the
    // four cases have a console.
    const Case cases[] = {
        {"Mode=Development\n", true},
        {"", true},                 // no Mode
        {"Mode=shipping\n", true},  // not exactly "Shipping"
        {"Mode=Shipping\n", false},
    };
    WriteProgramThatPrints();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        // The case's line must come before the [DEBUG] header, or Mode would end up in that
        // section.
        WriteShippedSettings(std::string("[GAME]\nSettingVersion=1\n") + c.game + "[DEBUG]\nShowFPS=true\n");
        fs::remove(m_folders.persistent.Path() / "SystemSetting.ini");
        m_log.Clear();
        Boot();
        StepFrames(2);

        const auto* console = Corvane::DebugUtil::InGameConsole::Get();
        EXPECT_EQ(console != nullptr, c.console);
        // The console is an instance made from a template, hence the suffix on its name; in
        // Shipping mode the object must be missing too, not just the service.
        EXPECT_EQ(engine::GameObject::Find("Console(Clone)") != nullptr, c.console);
        // The Shipping case has no console, and the checks inside go through the pointer.
        if (console) {
            // It woke with the settings read and survives scene loads; its label is up to date.
            EXPECT_EQ(console->GetGameObject()->GetScene(), &engine::SceneManager::GetDontDestroyOnLoadScene());
            const auto* label = engine::GameObject::Find("Console(Clone)/Stat/Text")->GetComponent<engine::RichTextLabel>();
            EXPECT_EQ(label->GetText(), "FPS : 60 / 60\n");
        }
        // Expected in each case: the mode decides about the console, not about the Lua program.
        EXPECT_EQ(CountLogged(LogType::Log, "started"), 1);
        engine::Engine::Shutdown();
        // Shutdown clears the service's static access. The local pointer from before must not be
        // used after this.
        EXPECT_EQ(Corvane::DebugUtil::InGameConsole::Get(), nullptr);
    }
}

TEST_F(StartUpTest, AGameWithoutTheConsoleTemplateRunsWithoutTheConsole)
{
    // Takes away the template that SetUp wrote. The failure is logged as an error rather than
    // thrown, so the routine is not ended by it.
    fs::remove(m_folders.shipped.Path() / "Assets/Res/Console.template");
    WriteProgramThatPrints();

    Boot();
    StepFrames(1);

    EXPECT_EQ(Corvane::DebugUtil::InGameConsole::Get(), nullptr);
    EXPECT_EQ(CountLogged(LogType::Error, "The console template \"Assets/Res/Console.template\" did not load or has no "
                                          "InGameConsole: the game runs without the in-game console."),
              1);
    // The start-up goes on to the device report and the Lua program's start.
    EXPECT_EQ(Entries(&IsDeviceReport).size(), 1u);
    EXPECT_EQ(CountLogged(LogType::Log, "started"), 1);
}

TEST_F(StartUpTest, TheDownloadCacheIsCheckedBeforeTheLuaProgramStarts)
{
    // The program tells whether it can write into the cache folder when it starts.
    WriteHotfix("PreRequest.lua",
                "require 'base.ServiceManager'; require 'service.TickService'\n"
                "function Global_QualitySelector() return 'Low' end\n"
                "return { init = function()\n"
                "    local probe = io.open(Engine.Application.GetPersistentDataPath() .. '/Cache/probe', 'w')\n"
                "    print('cache', probe ~= nil); if probe then probe:close() end\n"
                "end }");
    const fs::path cache = m_folders.persistent.Path() / "Cache";
    // Starts true, so the check below fails unless the hook runs and finds no folder.
    bool cacheAtStage5 = true;
    Application::AddLoadStageHook(LoadStage::AfterSceneLoad, [&] { cacheAtStage5 = fs::exists(cache); });

    Boot();
    StepFrames(1);

    EXPECT_FALSE(cacheAtStage5);
    EXPECT_TRUE(fs::is_directory(cache));
    // Opening a file for writing fails in a missing directory, so true means that the folder
    // existed when init ran. The log shows print's separator as four spaces.
    EXPECT_EQ(CountLogged(LogType::Log, "cache    true"), 1);
}

TEST_F(StartUpTest, OnAndroidTheShippedFilesComeOverHttpFromTheFirstStageOn)
{
    // The shipped folder served over loopback HTTP stands for the application package.
    CorvaneTest::LoopbackHttpServer package;
    package.ServeFolder(m_folders.shipped.Path());
    // PreRequest.lua is written to the persistent folder, but the modules it requires are not, so
    // they have to come from the served package.
    WriteProgramThatPrints();
    Application::SetPlatform(engine::Platform::Android);
    // Must be set before Boot, because the settings are already fetched from this address at stage
    // 1.
    Application::SetStreamingAssetsPath(package.Url(""));

    Boot();
    // Read before the first step, so it counts just the requests made by the load stages.
    const int settingsReadsBeforeAnyFrame = package.Hits("/Config/SystemSetting.ini");
    StepFrames(1);
    // The platform is process-wide, so it is set back before the test ends.
    Application::SetPlatform(engine::Platform::Linux);

    // The settings file at stage 1, and the packed Lua program, whose start shows it was read.
    EXPECT_GE(settingsReadsBeforeAnyFrame, 1);
    // At least one request, since the test does not fix how often the pack is fetched.
    EXPECT_GE(package.Hits("/BuiltInData"), 1);
    EXPECT_EQ(CountLogged(LogType::Log, "started"), 1);
}

TEST_F(StartUpTest, ANilQualityNameDoesNotStopTheStartUp)
{
    // Its selector answers QualityName, a global it never sets.
    WriteProgramThatPrints();
    // This value and the graphics name below are passed to the selector, which prints them in the
    // line checked further down.
    engine::DeviceInfo::Current().processorFrequency = 2400;
    engine::DeviceInfo::Current().graphicsDeviceName = "Test GPU";

    Boot();
    StepFrames(1);

    // The empty prefix matches every message, so this demands that no exception was logged at all.
    EXPECT_EQ(CountLogged(LogType::Exception, ""), 0);
    EXPECT_EQ(CountLogged(LogType::Log, "quality    2400    Test GPU"), 1);
    EXPECT_EQ(CountLogged(LogType::Log, "started"), 1);
    EXPECT_EQ(engine::TweenEngine::GetTweenersCapacity(), 500);
}

TEST_F(StartUpTest, ASecondStartUpComponentStopsAtItsFirstRegistration)
{
    WriteProgramThatPrints();
    engine::BootOptions options;
    // Both components wake in the same scene, and each runs a start-up routine of its own.
    options.buildFirstScene = [](engine::Scene&) {
        engine::GameObject::Create("AppStartUp")->AddComponent<Game::AppStartUp>();
        engine::GameObject::Create("AppStartUp again")->AddComponent<Game::AppStartUp>();
    };
    engine::Engine::Boot(std::move(options));
    StepFrames(2);

    // Slot 6 is the first one the second half registers. The first component has filled it, so the
    // other's routine throws there, before its device report and Lua start.
    EXPECT_TRUE(Logged(LogType::Exception, "Service 6 exist."));
    EXPECT_EQ(Entries(&IsDeviceReport).size(), 1u);
    EXPECT_EQ(CountLogged(LogType::Log, "quality"), 1);
    EXPECT_EQ(CountLogged(LogType::Log, "started"), 1);
}

TEST_F(StartUpTest, AFailingStage1HookEndsThereAndLaterStagesRun)
{
    // Done ahead of the stages, so stage 1's own call to Initialize throws and its hook registers
    // nothing.
    HostServiceManager::Initialize();

    Boot();

    EXPECT_TRUE(Logged(LogType::Exception, "HostServiceManager already initialized"));
    // The slots that stage 1 would have filled, 0, 1, 3 and 5, stay empty; just those of stage 5
    // are there.
    EXPECT_EQ(OccupiedSlots(), (std::vector<int>{9, 10}));
    // Stage 3 ran and, without the asset service, ended at its first step.
    EXPECT_TRUE(Logged(LogType::Exception, "The asset service is not registered."));
    // The tweens are set up later in the same stage as the asset step that threw.
    EXPECT_FALSE(engine::TweenEngine::IsInitialized());
}

// One way of ending the game. The function is a plain pointer, so its lambda must not capture.
struct QuitCase {
    const char* name;
    void (*quit)();
};

// The test library finds this by argument-dependent lookup and prints the case's name instead of
// the object's raw bytes.
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class StartUpQuitTest : public StartUpTest, public ::testing::WithParamInterface<QuitCase> {};

// Runs once for each way of quitting and demands the same end state from both.
TEST_P(StartUpQuitTest, TearsTheRegistryDownWithGameExit)
{
    Boot();
    StepFrames(2);
    // Without a registry that is set up beforehand, the checks after quitting would prove nothing.
    ASSERT_TRUE(HostServiceManager::Initialized());

    GetParam().quit();

    EXPECT_FALSE(engine::Engine::IsRunning());
    EXPECT_TRUE(Logged(LogType::Warning, "Game Exit!"));
    EXPECT_FALSE(HostServiceManager::Initialized());
    EXPECT_TRUE(OccupiedSlots().empty());
}

// The last argument names the tests after the cases, so those names may contain only letters,
// digits and underscores and must differ.
INSTANTIATE_TEST_SUITE_P(Quit, StartUpQuitTest,
                         ::testing::Values(QuitCase{"ApplicationQuit",
                                                    [] {
                                                        // Quit is followed by one frame, in which the engine
                                                        // acts on the request; a direct shutdown needs none.
                                                        Application::Quit();
                                                        engine::Engine::Step(FRAME);
                                                    }},
                                           QuitCase{"EngineShutdown", [] { engine::Engine::Shutdown(); }}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

TEST_F(StartUpTest, TheErrorLogRecordsTheStartUpAndItsServerAnswersWhomTheSettingsName)
{
    // The address allowed here is the one that the first request below comes from.
    WriteShippedSettings("[GAME]\nSettingVersion=1\nMode=Development\n[DEBUG]\nLogServerAllow=127.0.0.1\n");

    Boot();
    StepFrames(2);

    Corvane::DebugUtil::ErrorLogToFile* errorLog = Corvane::DebugUtil::ErrorLogToFile::Get();
    ASSERT_NE(errorLog, nullptr);
    const std::uint16_t port = errorLog->LogServerPort();
    // Zero would mean that there is no port to send the requests to.
    ASSERT_NE(port, 0);
    // The device report, a warning of the second half.
    const std::string log = CorvaneTest::RequestFromLogServer(port, "error.log").Content();
    EXPECT_NE(log.find("] [WARNING]: Engine:"), std::string::npos) << log;
    EXPECT_TRUE(CorvaneTest::RequestFromLogServer(port, "error.log", "127.0.0.2", std::chrono::milliseconds(300))
                    .datagrams.empty());
}

TEST_F(StartUpTest, TheLogServerListensOnTheSettingsPortUnlessTheEnvironmentNamesOne)
{
    // A port nothing listens on: the system's pick for a socket of our own, closed again.
    const std::uint16_t settingsPort = Corvane::DebugUtil::UdpSocket(0).LocalPort();
    WriteShippedSettings("[GAME]\nSettingVersion=1\n[DEBUG]\nLogServerPort=" + std::to_string(settingsPort) + "\n");
    struct Case {
        const char* environment; // null: unset
        bool onTheSettingsPort;
    };
    // Null leaves the settings port in force. With "0" the environment takes precedence and the
    // system picks a port, which must then differ from the one in the settings.
    const Case cases[] = {{nullptr, true}, {"0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment ? c.environment : "unset");
        // Set before Boot, since the port is chosen when the log server starts; null must not be
        // passed to setenv.
        if (c.environment)
            setenv("CORVANE_LOG_SERVER_PORT", c.environment, 1);
        else
            unsetenv("CORVANE_LOG_SERVER_PORT");

        Boot();

        const std::uint16_t port = Corvane::DebugUtil::ErrorLogToFile::Get()->LogServerPort();
        EXPECT_NE(port, 0);
        // The port is compared in both directions: equal when the variable is unset, different
        // when it is set.
        EXPECT_EQ(port == settingsPort, c.onTheSettingsPort);
        engine::Engine::Shutdown();
    }
}

TEST_F(StartUpTest, WithoutSettingsTheLogServerStillAnswersLoopback)
{
    // With this file gone there is no allow list and no port setting for the log server to read.
    fs::remove(m_folders.shipped.Path() / "Config" / "SystemSetting.ini");

    Boot();

    // No frame has been stepped: the server must be listening once the load stages are through.
    const std::uint16_t port = Corvane::DebugUtil::ErrorLogToFile::Get()->LogServerPort();
    ASSERT_NE(port, 0);
    const std::string log = CorvaneTest::RequestFromLogServer(port, "error.log").Content();
    // The settings service's failure, logged at stage 1 after the error log had started.
    EXPECT_NE(log.find("] [EXCEPTION]: "), std::string::npos) << log;
}

} // namespace
