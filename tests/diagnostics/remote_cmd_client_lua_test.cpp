// The remote command client driven from Lua as a game drives it: the sample game's Global_DebugFunction, which runs
// commands from a table, and RemoteCmdClient.Restart() called from the game and from one of those commands.
#include "tests/diagnostics/remote_cmd_test_support.h"

#include <gmock/gmock.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

using namespace CorvaneTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

namespace {

class RemoteCmdClientLuaTest : public RemoteCmdTest {
protected:
    void SetUp() override
    {
        RemoteCmdTest::SetUp();
        std::ifstream file(SourceFolder() / "sample" / "lua-src" / "game" / "DebugCommands.lua");
        // A file that cannot be opened reads as an empty text, which the assertion catches before
        // an empty chunk is run.
        const std::string commands((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(commands.empty());
        // The leading @ tells Lua that the chunk name is a file name, to be shown as such in error
        // messages and tracebacks.
        Lua().DoString(commands, "@game/DebugCommands.lua");
    }
};

TEST_F(RemoteCmdClientLuaTest, TheGamesCommandsAnswerTheServer)
{
    Connect();
    struct Case {
        const char* request;
        const char* reply;
    };
    // The JSON escape for é comes back as the two UTF-8 bytes C3 A9. A plain string is one whole
    // command name: "show fps" isn't split at the space.
    const Case cases[] = {
        {R"({"body": "help"})", "echo frame help memory reconnect"},
        {R"({"body": {"cmd": "echo", "text": "h\u00e9llo"}})", "h\xC3\xA9llo"},
        {R"({"body": {"cmd": "fly"}})", "unknown command fly; try help"},
        {R"({"body": "show fps"})", "unknown command show fps; try help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Ask(0, c.request, c.reply), Reply(c.reply));
    }
    // A number, written by tostring.
    server.Send(0, Request(R"({"body": "frame"})"));
    // The five responses are the four from the table and this one. The number isn't known
    // beforehand, so the test waits for the log line instead of a fixed reply.
    ASSERT_TRUE(
        StepUntil([&] { return log.CountContaining(engine::LogType::Warning, "REMOTE DEBUG RESPONSE : ") == 5; }));
    EXPECT_THAT(log.Messages(engine::LogType::Warning).back(), MatchesRegex("REMOTE DEBUG RESPONSE : [0-9]+"));
    EXPECT_THAT(StopReasons(), IsEmpty());
}

TEST_F(RemoteCmdClientLuaTest, TheGameRestartsTheClient)
{
    Connect(0);

    ConnectAs(1, [this] { Lua().DoString("RemoteCmdClient.Restart()", "restart"); });

    EXPECT_TRUE(server.WaitForPeerClosed(0));
    // The old connection's stop has to be reported before the new one is asked, which shows that
    // the old one's end didn't take the new one with it.
    ASSERT_TRUE(StepUntilStopped());
    EXPECT_EQ(Ask(1, R"({"body": {"cmd": "echo", "text": "still here"}})", "still here"), Reply("still here"));
}

TEST_F(RemoteCmdClientLuaTest, ACommandThatRestartsTheClientGetsNoReplyAndReconnects)
{
    Connect(0);

    server.Send(0, Request(R"({"body": "reconnect"})"));
    ASSERT_TRUE(StepUntilReceived(1, Hello(IDENTIFIER).size()));

    EXPECT_EQ(server.Received(1), Hello(IDENTIFIER));
    EXPECT_TRUE(server.WaitForPeerClosed(0));
    // Nothing follows the hello on the old connection: the command closed it while running, so its
    // result could no longer be sent.
    EXPECT_EQ(AfterHello(0), "");
    ASSERT_TRUE(StepUntilStopped());
    EXPECT_THAT(StopReasons(), ElementsAre("the connection was closed before the reply was sent"));
    EXPECT_EQ(Ask(1, R"({"body": "help"})", "echo frame help memory reconnect"),
              Reply("echo frame help memory reconnect"));
}

TEST_F(RemoteCmdClientLuaTest, RestartFromLuaInAReleaseBuildConnectsNothing)
{
    engine::Application::SetIsDevelopmentBuild(false);

    Lua().DoString("RemoteCmdClient.Restart()", "restart");
    // That nothing connects can be seen only by giving a connection time to appear.
    StepFor(std::chrono::milliseconds(50));

    EXPECT_EQ(server.Connections(), 0);
    EXPECT_THAT(log.Entries(), IsEmpty());
}

} // namespace
