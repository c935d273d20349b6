// The in-game console from its template: the statistics lines the switches choose, the frame rate's edge cases, the
// error panel fed by the log, the upload buttons' operations, and its place in the registry.
#include "tests/diagnostics/console_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/assets/texture.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/scene.h"
#include "engine/profiling/profiler_recorder.h"
#include "engine/thread_pool.h"
#include "engine/time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using CorvaneTest::ConsoleTest;
using CorvaneTest::FRAME;
using Corvane::Common::HostServiceManager;
using Corvane::DebugUtil::InGameConsole;
using engine::Application;
using engine::LogType;

constexpr const char* ALL_OFF = "ShowFPS=false\nShowRender=false\nShowMemory=false\nShowStat=false\n"
                                "ShowErrorPanelWhenExceptionOrError=false\n";

TEST_F(ConsoleTest, WithEverySwitchOffTheStatisticsStayHiddenAndTheLabelKeepsItsText)
{
    struct Case {
        const char* name;
        bool settings;
    };
    // Absent keys, and no settings at all, read as off.
    const Case cases[] = {{"all off", true}, {"no settings", false}};
    // Each case opens a console from its own settings and destroys it at the end, so nothing
    // carries over into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.settings)
            Settings(ALL_OFF);
        else
            Corvane::Common::IniRead::SetSystemSetting(nullptr);
        OpenConsole();
        // The object starts active and the label starts with a text, so a console that did nothing
        // would fail the first check and one that wrote an empty text would fail the second.
        StatObject().SetActive(true);
        StatLabel().SetText("before");

        Step(3);

        EXPECT_FALSE(StatObject().IsActiveSelf());
        EXPECT_EQ(StatLabel().GetText(), "before");
        engine::Object::DestroyImmediate(&Root());
    }
}

TEST_F(ConsoleTest, TheFrameRateLineShowsTheSmoothedRateAndTheTarget)
{
    struct Case {
        float frameTime;
        int target;
        const char* line;
    };
    // The rate is one divided by the smoothed frame time: 1 / (1 / 59.6) is 59.6 and shows as 60,
    // where cutting would show 59. Targets of -1 and 0 both read as No Limit.
    const Case cases[] = {
        {FRAME, 60, "FPS : 60 / 60\n"},
        {1.0f / 59.6f, 30, "FPS : 60 / 30\n"},         // rounded, not cut
        {1.0f / 2.6f, 1, "FPS : 3 / 1\n"},
        {2.0f, 60, "FPS : 0 / 60\n"},                 // 0.5 goes to the even neighbour
        {0.25f, -1, "FPS : 4 / No Limit\n"},
        {0.25f, 0, "FPS : 4 / No Limit\n"},
        {0.0f, 60, "FPS : 0 / 60\n"},                 // a zero frame time is no rate, not a division by zero
    };
    Settings("ShowFPS=true\n");
    OpenConsole();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Application::SetTargetFrameRate(c.target);
        // Enough frames of one length for the smoothed frame time to settle on it.
        for (int i = 0; i < 2000 && engine::Time::GetSmoothDeltaTime() != c.frameTime; ++i)
            Step(1, c.frameTime);
        // The match must be exact because of the tie: at 2.0 the rate is exactly 0.5 and rounds to
        // 0, while a smoothed time slightly below 2 gives a rate above 0.5 and rounds to 1. The
        // loop's limit of 2000 makes a time that doesn't settle fail here instead of looping
        // without end.
        ASSERT_EQ(engine::Time::GetSmoothDeltaTime(), c.frameTime);
        // One more frame is needed because the loop may not run at all: the case with target 0
        // follows one with the same frame time of 0.25, so this is the step in which the console
        // sees the new target.
        Step(1, c.frameTime);

        EXPECT_EQ(StatLabel().GetText(), c.line);
        EXPECT_TRUE(StatObject().IsActiveSelf());
    }
}

TEST_F(ConsoleTest, AFrameRateOfAPausedClockIsZero)
{
    Settings("ShowFPS=true\n");
    OpenConsole();
    // The step below still passes a frame, but with the time scale at 0 there is no rate to show.
    // The test sets no target, which reads as No Limit.
    engine::Time::SetTimeScale(0.0f);
    Step(1);
    EXPECT_EQ(StatLabel().GetText(), "FPS : 0 / No Limit\n");
}

TEST_F(ConsoleTest, RenderLinesShowTheLastFrameDrawn)
{
    Settings("ShowRender=true\n");
    OpenConsole();
    engine::Mesh mesh;
    mesh.SetTriangleCount(12);
    mesh.SetVertexCount(24);
    engine::Material material;
    engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();

    // The first frame's recorders have no sample yet when the console updates.
    Step(1);
    EXPECT_EQ(StatLabel().GetText(), "Draw Call : 0\nTriangles Count : 0\nVertices Count : 0\n");
    // Two draws of the same mesh add up: 2 calls, 2 times 12 = 24 triangles and 2 times 24 = 48
    // vertices.
    engine::Graphics::DrawMesh(&mesh, engine::Matrix4x4(), &material, 0, nullptr, 0, nullptr,
                               engine::ShadowCastingMode::On, true);
    engine::Graphics::DrawMesh(&mesh, engine::Matrix4x4(), &material, 0, nullptr, 0, nullptr,
                               engine::ShadowCastingMode::On, true);
    // The console updates before the frame's drawing is counted, so the first step draws the
    // meshes and the second shows their numbers.
    Step(2);
    EXPECT_EQ(StatLabel().GetText(), "Draw Call : 2\nTriangles Count : 24\nVertices Count : 48\n");
}

TEST_F(ConsoleTest, MemoryLinesDivideTowardZeroAndShowGraphicsOnlyInDevelopmentBuilds)
{
    Settings("ShowMemory=true\n");
    OpenConsole();
    // 5000 / 1024 is about 4.88, so the heap line reads 4 KB where rounding would give 5.
    engine::Profiler::SetGcUsedMemory(5000);                  // 4 KB
    engine::Profiler::SetGcAllocationInFrame(777);
    engine::Profiler::SetAllocatedMemoryForGraphicsDriver(3 * 1048576 - 1); // 2 MB
    // 64 by 64 pixels at 4 bytes are 16384 bytes. A local holds the texture so that its bytes stay
    // live through both cases.
    const engine::Texture2D texture(64, 64);                   // 16 KB
    // Reserved is the live texture and mesh bytes plus the 5000 bytes of the heap. The expected
    // text is built from the live counts because anything else alive would be counted too.
    const std::int64_t reserved = engine::Texture::LiveBytes() + engine::Mesh::LiveBytes() + 5000;
    const std::string common = "Heap : 4 KB\nLua : 0 KB\nReserved : " + std::to_string(reserved / 1048576) +
        " MB\nTexture : " + std::to_string(engine::Texture::LiveBytes() / 1024) + " KB\nMesh : " +
        std::to_string(engine::Mesh::LiveBytes() / 1024) + " KB\nAlloc : 777 Byte\n";
    ASSERT_GE(engine::Texture::LiveBytes() / 1024, 16);

    struct Case {
        bool development;
        std::string text;
    };
    // A development build adds the graphics line at the end and leaves the lines before it as they
    // were. The same console has to follow the change between the cases.
    const Case cases[] = {{false, common}, {true, common + "Graphics : 2 MB\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.development ? "development build" : "release build");
        Application::SetIsDevelopmentBuild(c.development);
        Step(2);
        EXPECT_EQ(StatLabel().GetText(), c.text);
    }
}

TEST_F(ConsoleTest, StatisticsLinesAreTheStatServiceCounters)
{
    // The frame rate comes first in the text although ShowStat stands first here, so the order of
    // the lines doesn't follow the settings.
    Settings("ShowStat=true\nShowFPS=true\n");
    OpenConsole();
    Corvane::Common::StatService::Get()->Set(Corvane::Common::StatService::StatName::TCP_SENT, 42);
    Step(1);

    const std::string text = StatLabel().GetText();
    EXPECT_TRUE(text.starts_with("FPS : 60 / No Limit\nTcp Received : 0\nTcp Sent : 42\n")) << text;
    EXPECT_TRUE(text.ends_with("Total Renderers To Cull : 0\n")) << text;
    // One line end for the frame rate and ten for the counters; a change in the number of counters
    // changes this figure.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);
}

TEST_F(ConsoleTest, OnlyErrorsAndExceptionsReachTheErrorPanel)
{
    struct Case {
        const char* switches;
        LogType type;
        // Kept apart from showsPanel because the switch governs the panel alone: with it off, an
        // error still replaces the label's text while the panel stays hidden.
        bool changesText;
        bool showsPanel;
    };
    const Case cases[] = {
        {"ShowErrorPanelWhenExceptionOrError=true\n", LogType::Error, true, true},
        {"ShowErrorPanelWhenExceptionOrError=true\n", LogType::Exception, true, true},
        {"ShowErrorPanelWhenExceptionOrError=true\n", LogType::Warning, false, false},
        {"ShowErrorPanelWhenExceptionOrError=true\n", LogType::Assert, false, false},
        {"ShowErrorPanelWhenExceptionOrError=true\n", LogType::Log, false, false},
        {"ShowErrorPanelWhenExceptionOrError=false\n", LogType::Error, true, false},
        {"ShowErrorPanelWhenExceptionOrError=false\n", LogType::Exception, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.switches) + std::string(engine::LogTypeName(c.type)));
        Settings(c.switches);
        OpenConsole();
        ErrorLabel().SetText("untouched");

        engine::Log::Write(c.type, "it broke", "at somewhere");

        EXPECT_EQ(ErrorLabel().GetText(), c.changesText ? "it broke\nat somewhere" : "untouched");
        EXPECT_EQ(ErrorPanel().IsActiveSelf(), c.showsPanel);
        // Without this the next case would open a second console while this one still listened to
        // the log.
        engine::Object::DestroyImmediate(&Root());
    }
}

TEST_F(ConsoleTest, AnErrorFromAnotherThreadReachesThePanelInTheNextFrame)
{
    Settings("ShowErrorPanelWhenExceptionOrError=true\n");
    OpenConsole();
    engine::ThreadPool::QueueUserWorkItem([] { engine::Log::Error("from a worker"); });
    // Drain waits for the worker, so the error has been logged when the panel is checked. The
    // panel is still hidden because an error from another thread waits for the next frame.
    engine::ThreadPool::Drain();
    EXPECT_FALSE(ErrorPanel().IsActiveSelf());

    Step(1);
    EXPECT_TRUE(ErrorPanel().IsActiveSelf());
    EXPECT_EQ(ErrorLabel().GetText(), "from a worker\n");
}

TEST_F(ConsoleTest, ThousandsOfErrorsLeaveTheLatestWithinBounds)
{
    Settings("ShowErrorPanelWhenExceptionOrError=true\n");
    OpenConsole();
    for (int i = 0; i < 5000; ++i)
        engine::Log::Error("error " + std::to_string(i) + std::string(1000, '.'));
    // Each error replaces the one before it: after 5000 of them the label holds error 4999 alone,
    // followed by the line end that precedes an empty stack trace.
    EXPECT_EQ(ErrorLabel().GetText(), "error 4999" + std::string(1000, '.') + "\n");

    // One far too long, in characters of three bytes: cut at a character, marked, within the bound.
    std::string longMessage;
    for (int i = 0; i < 20000; ++i)
        longMessage += "\xE2\x82\xAC"; // €
    engine::Log::Write(LogType::Exception, longMessage, "at the end");
    const std::string text = ErrorLabel().GetText();
    // The message has 20000 times 3 = 60000 bytes. The limit includes the marker, and going back
    // to the start of a character gives up at most two bytes, so a text more than a few bytes
    // below the limit was cut too short.
    EXPECT_LE(text.size(), InGameConsole::MAX_ERROR_TEXT);
    EXPECT_GT(text.size(), InGameConsole::MAX_ERROR_TEXT - 8);
    ASSERT_TRUE(text.ends_with("\n..."));
    EXPECT_EQ((text.size() - 4) % 3, 0u) << "a character was split";

    // The panel still works: closed, then shown again by the next error.
    InGameConsole::Get()->Close();
    engine::Log::Error("after all that");
    EXPECT_TRUE(ErrorPanel().IsActiveSelf());
    EXPECT_EQ(ErrorLabel().GetText(), "after all that\n");
}

TEST_F(ConsoleTest, InitializeHooksOnceAndDestroyUnhooks)
{
    // With no switch set the panel stays hidden, yet the label still takes an error's text, so the
    // label alone tells whether the console is hooked.
    Settings("");
    InGameConsole& console = OpenConsole();
    console.Initialize(); // a second time
    // One Destroy must undo both calls: had the second Initialize hooked again, a listener would
    // remain and overwrite the label.
    console.Destroy();
    ErrorLabel().SetText("unhooked");

    engine::Log::Error("not shown");
    EXPECT_EQ(ErrorLabel().GetText(), "unhooked");

    console.Destroy();
    console.Initialize();
    engine::Log::Error("shown");
    EXPECT_EQ(ErrorLabel().GetText(), "shown\n");
}

TEST_F(ConsoleTest, UploadsSendTheLogAndCloseThePanel)
{
    CorvaneTest::LoopbackHttpServer server;
    folders.persistent.Write("error.log", "this run\n");
    folders.persistent.Write("last-error.log", "the run before\n");
    Settings("ShowErrorPanelWhenExceptionOrError=true\nLogUploadUrl=" + server.Url("/logs") + "\n");
    InGameConsole& console = OpenConsole();

    struct Case {
        void (InGameConsole::*upload)();
        const char* content;
    };
    const Case cases[] = {{&InGameConsole::UploadLog, "this run\n"}, {&InGameConsole::UploadLogLast, "the run before\n"}};
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        engine::Log::Error("something to report");
        ASSERT_TRUE(ErrorPanel().IsActiveSelf());

        (console.*c.upload)();
        // The panel closes in the call itself, before Drain waits for the upload to be sent from
        // the thread pool.
        EXPECT_FALSE(ErrorPanel().IsActiveSelf());
        engine::ThreadPool::Drain();

        const auto uploads = server.Uploads();
        // The server keeps the uploads of earlier cases, so the count goes from 1 to 2 and the
        // last entry belongs to the current case.
        ASSERT_EQ(uploads.size(), ++sent);
        ASSERT_EQ(uploads.back().parts.size(), 1u);
        EXPECT_EQ(uploads.back().parts[0].content, c.content);
        EXPECT_TRUE(uploads.back().target.starts_with("/logs?device=")) << uploads.back().target;
    }
}

TEST_F(ConsoleTest, ItIsTheRegisteredServiceUntilItsObjectGoes)
{
    Settings("");
    InGameConsole& console = OpenConsole();
    EXPECT_EQ(InGameConsole::Get(), &console);
    EXPECT_EQ(console.ServiceType(), 11);
    EXPECT_EQ(HostServiceManager::TryGetAtIndex<InGameConsole>(11), &console);
    // It survives scene loads.
    EXPECT_EQ(Root().GetScene(), &engine::SceneManager::GetDontDestroyOnLoadScene());

    // Destroy takes effect in the course of a frame, unlike the DestroyImmediate used in the tests
    // above, so a step is needed before the registry is asked.
    engine::Object::Destroy(&Root());
    Step(1);
    EXPECT_EQ(InGameConsole::Get(), nullptr);
    // Nothing is left listening to the log.
    engine::Log::Error("after the console");
    EXPECT_EQ(log.Count(LogType::Error, "after the console"), 1);
}

TEST_F(ConsoleTest, TheTeardownDestroysItWithoutFreeingIt)
{
    Settings("");
    OpenConsole();
    Step(1);
    // Shutdown empties the registry but leaves the game object alive, which is why ErrorLabel()
    // can still be used below.
    HostServiceManager::Shutdown();

    EXPECT_EQ(InGameConsole::Get(), nullptr);
    // The object still owns the component, and the panel is no longer hooked.
    ErrorLabel().SetText("after the teardown");
    engine::Log::Error("not shown");
    EXPECT_EQ(ErrorLabel().GetText(), "after the teardown");
}

} // namespace
