// The remote command client against a loopback stub server: when it connects at all, the hello, requests answered by
// Global_DebugFunction, skipped lengths, every failure ending it with one warning and a closed socket, the server's
// close, over-long texts, and Restart.
#include "tests/diagnostics/remote_cmd_test_support.h"

#include "diagnostics/remote_cmd_protocol.h"

#include <gmock/gmock.h>

#include <chrono>
#include <string>
#include <vector>

using namespace CorvaneTest;
using engine::Application;
using engine::LogType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using namespace std::chrono_literals;

class RemoteCmdClientTest : public RemoteCmdTest {};

TEST_F(RemoteCmdClientTest, OutsideADevelopmentBuildOrInTheEditorNothingConnects)
{
    struct Case {
        const char* name;
        bool development;
        bool editor;
        void (*start)();
    };
    const Case cases[] = {
        {"release build, start", false, false, &RemoteCmdClient::Start},
        {"release build, restart", false, false, &RemoteCmdClient::Restart},
        {"editor, start", true, true, &RemoteCmdClient::Start},
        {"editor, restart", true, true, &RemoteCmdClient::Restart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application::SetIsDevelopmentBuild(c.development);
        Application::SetIsEditor(c.editor);

        c.start();
        // A missing connection means something only after time in which one could have come. The
        // log must stay empty as well, so these starts are refused without a line.
        StepFor(100ms);

        EXPECT_EQ(server.Connections(), 0);
        EXPECT_THAT(log.Entries(), IsEmpty());
    }
}

TEST_F(RemoteCmdClientTest, SettingsThatNameNoServerOpenNoConnection)
{
    struct Case {
        const char* debugLines; // null: no settings read at all
        LogType type;
        const char* message;
    };
    const char* const unset = "Remote CMD client not started: no DEBUG RemoteCmdHost is set.";
    // A host that is absent or empty is a normal state and gives a plain log line, while a value
    // that can't be used gives a warning. 70000 is above 65535, the highest port number, and 0 is
    // refused as well.
    const Case cases[] = {
        {nullptr, LogType::Log, unset},
        {"", LogType::Log, unset},
        {"RemoteCmdHost =\n", LogType::Log, unset},
        {"RemoteCmdHost = localhost\n", LogType::Warning,
         "Remote CMD client stopped : DEBUG RemoteCmdHost \"localhost\" is not an IPv4 address"},
        {"RemoteCmdHost = 127.0.0.1\nRemoteCmdPort = 0\n", LogType::Warning,
         "Remote CMD client stopped : DEBUG RemoteCmdPort 0 is not a port"},
        {"RemoteCmdHost = 127.0.0.1\nRemoteCmdPort = 70000\n", LogType::Warning,
         "Remote CMD client stopped : DEBUG RemoteCmdPort 70000 is not a port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debugLines ? c.debugLines : "no settings");
        if (c.debugLines)
            Settings(c.debugLines);
        else
            Corvane::Common::IniRead::SetSystemSetting(nullptr);
        // Without this the previous case's entry would be counted together with this one.
        log.Clear();

        RemoteCmdClient::Start();
        StepFor(50ms);

        EXPECT_EQ(server.Connections(), 0);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].type, c.type);
        EXPECT_EQ(log.Entries()[0].message, c.message);
    }
}

TEST_F(RemoteCmdClientTest, APortThatIsNoNumberStopsTheClientWithAWarning)
{
    Settings("RemoteCmdHost = 127.0.0.1\nRemoteCmdPort = fifty\n");

    RemoteCmdClient::Start();

    // No step is taken first: the bad number has to be reported by the time Start returns.
    ASSERT_EQ(StopReasons().size(), 1u);
    EXPECT_THAT(StopReasons()[0], HasSubstr("fifty"));
}

TEST_F(RemoteCmdClientTest, TheHelloAnnouncesTheIdentifierByItsUtf8Bytes)
{
    // "Zoë's phone - Pixel 東京": 1 + 2 + 2 bytes beyond its 22 characters.
    engine::DeviceInfo::Current().deviceName = "Zo\xC3\xAB's phone";
    engine::DeviceInfo::Current().deviceModel = "Pixel \xE6\x9D\xB1\xE4\xBA\xAC";
    const std::string identifier = "Zo\xC3\xAB's phone - Pixel \xE6\x9D\xB1\xE4\xBA\xAC";
    ASSERT_EQ(identifier.size(), 27u);

    RemoteCmdClient::Start();
    ASSERT_TRUE(StepUntilReceived(0, 3 + identifier.size()));

    // A type byte of 1, then the length with its low byte first: 0x1B is 27. The explicit size of
    // 3 keeps the zero byte, which would otherwise end the string.
    EXPECT_EQ(server.Received(0), std::string("\x01\x1B\x00", 3) + identifier);
    EXPECT_EQ(log.Count(LogType::Warning, "Connect Remote CMD Server."), 1);
}

TEST_F(RemoteCmdClientTest, AnOverLongIdentifierIsCutAtACharacterWithAWarning)
{
    // 11,000 three-byte characters and " - M": 33,004 bytes; 32,767 would split the character at 32,766.
    std::string name;
    for (int i = 0; i < 11000; ++i)
        name += "\xE6\x9D\xB1";
    engine::DeviceInfo::Current().deviceName = name;
    engine::DeviceInfo::Current().deviceModel = "M";

    RemoteCmdClient::Start();
    ASSERT_TRUE(StepUntilReceived(0, 3 + 32766));
    // Further steps after the expected bytes have come, so that any surplus would show in the
    // comparison.
    StepFor(20ms);

    // 32766 is 3 times 10922, the last whole character within the limit of 32767, so the hello
    // keeps 10922 of the 11000 characters and loses the model.
    EXPECT_EQ(server.Received(0), "\x01" + Length16(32766) + name.substr(0, 32766));
    EXPECT_EQ(log.Count(LogType::Warning, "Remote CMD device identifier truncated from 33004 to 32766 bytes."), 1);
}

TEST_F(RemoteCmdClientTest, EachRequestIsAnsweredWithWhatGlobalDebugFunctionReturns)
{
    // The two numbers check that the client turns them into text, and the accented string checks
    // that the reply's length counts bytes. Any other body is echoed, which shows the form in
    // which it reached Lua.
    Lua().DoString(R"(
        function Global_DebugFunction(body)
            if body == "three" then return 3 end
            if body == "half" then return 0.5 end
            if body == "accent" then return "caf\u{E9} \u{1F600}" end
            return "got " .. body
        end
    )", "debug function");
    Connect();
    struct Case {
        const char* request;
        const char* reply;
    };
    const Case cases[] = {
        {R"({"body": "ping"})", "got ping"},
        // Any other kind of body reaches Lua as compact JSON, its members in the order sent.
        {R"({"body": {"z": 1, "a": [true, null, "x"]}})", R"(got {"z":1,"a":[true,null,"x"]})"},
        {R"({"body": 12.5, "id": 7})", "got 12.5"},
        {R"({"body": null})", "got null"},
        {R"({"body": ""})", "got "},
        // Numbers through tostring.
        {R"({"body": "three"})", "3"},
        {R"({"body": "half"})", "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // Cleared so that the log holds this case's two lines, the request as sent and then the
        // response.
        log.Clear();

        EXPECT_EQ(Ask(0, c.request, c.reply), Reply(c.reply));
        EXPECT_THAT(log.Messages(LogType::Warning),
                    ElementsAre(std::string("REMOTE DEBUG REQUEST : ") + c.request,
                                std::string("REMOTE DEBUG RESPONSE : ") + c.reply));
    }

    // "café 😀": 1 + 3 bytes beyond its 6 characters.
    const std::string accented = "caf\xC3\xA9 \xF0\x9F\x98\x80";
    // A type byte of 2 and a length of 0x0A: 6 characters and the 4 further bytes make 10.
    EXPECT_EQ(Ask(0, R"({"body": "accent"})", accented), std::string("\x02\x0A\x00", 3) + accented);
}

TEST_F(RemoteCmdClientTest, RequestsSentTogetherAreAnsweredOneByOneInOrder)
{
    Lua().DoString("function Global_DebugFunction(body) return body:upper() end", "debug function");
    Connect();

    // The three may arrive in a single read, so the client has to separate them by their lengths
    // and keep their order.
    server.Send(0, Request(R"({"body":"a"})") + Request(R"({"body":"b"})") + Request(R"({"body":"c"})"));
    ASSERT_TRUE(StepUntilReceived(0, Hello(IDENTIFIER).size() + 3 * Reply("A").size()));

    EXPECT_EQ(AfterHello(0), Reply("A") + Reply("B") + Reply("C"));
}

TEST_F(RemoteCmdClientTest, LengthsBelowOneAreSkippedWithoutAReply)
{
    Lua().DoString("function Global_DebugFunction(body) return 'answered ' .. body end", "debug function");
    Connect();

    // 0, -1 and -32768, then a request sent in pieces.
    const std::string request = Request(R"({"body":"last"})");
    // Lengths are signed 16-bit numbers, low byte first: FF FF is -1 and 00 80 is -32768. The last
    // byte sent here is the first half of the real request's length.
    server.Send(0, std::string("\x00\x00", 2) + "\xFF\xFF" + std::string("\x00\x80", 2) + request.substr(0, 1));
    StepFor(30ms);
    // Completes the length and brings the first 4 bytes of the body, so both the length and the
    // body arrive in parts.
    server.Send(0, request.substr(1, 5));
    StepFor(30ms);
    server.Send(0, request.substr(6));
    ASSERT_TRUE(StepUntilReceived(0, Hello(IDENTIFIER).size() + Reply("answered last").size()));
    StepFor(30ms);

    // Had a skipped length been taken for a request, there would be another reply or a stop.
    EXPECT_EQ(AfterHello(0), Reply("answered last"));
    EXPECT_THAT(StopReasons(), IsEmpty());
}

TEST_F(RemoteCmdClientTest, EachFailureStopsTheClientWithOneWarningAndClosesTheSocket)
{
    struct Case {
        const char* name;
        const char* function; // Lua that defines (or not) Global_DebugFunction
        const char* request;
        const char* reason;   // in the warning
    };
    // Strings and numbers are accepted as results elsewhere in these tests; nil, a boolean and a
    // table stop the client. The function is set again for each case because a definition stays in
    // the Lua state until it is replaced.
    const Case cases[] = {
        {"invalid JSON", "function Global_DebugFunction(b) return b end", "{body: 1", "the request is not JSON: "},
        {"not an object", "function Global_DebugFunction(b) return b end", "[1, 2]",
         "the request has no member \"body\""},
        {"no body", "function Global_DebugFunction(b) return b end", R"({"bodies": 1})",
         "the request has no member \"body\""},
        {"no Lua function", "Global_DebugFunction = nil", R"({"body": "x"})",
         "Global_DebugFunction is not a Lua function"},
        {"not a function", "Global_DebugFunction = 'help'", R"({"body": "x"})",
         "Global_DebugFunction is not a Lua function"},
        {"a Lua error", "function Global_DebugFunction(b) local t = nil; return t.field end", R"({"body": "x"})",
         "attempt to index a nil value"},
        {"a raised error", "function Global_DebugFunction(b) assert(false, 'no such command ' .. b) end",
         R"({"body": "x"})", "no such command x"},
        {"nil result", "function Global_DebugFunction(b) end", R"({"body": "x"})",
         "Global_DebugFunction returned a nil, not a string"},
        {"boolean result", "function Global_DebugFunction(b) return true end", R"({"body": "x"})",
         "Global_DebugFunction returned a boolean, not a string"},
        {"table result", "function Global_DebugFunction(b) return {b} end", R"({"body": "x"})",
         "Global_DebugFunction returned a table, not a string"},
    };
    // Each failure ends the client, so each case opens a further connection and the index advances
    // with the cases.
    int connection = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lua().DoString(c.function, "debug function");
        Connect(connection);
        log.Clear();

        server.Send(connection, Request(c.request));
        ASSERT_TRUE(StepUntilStopped());

        ASSERT_EQ(StopReasons().size(), 1u);
        EXPECT_THAT(StopReasons()[0], HasSubstr(c.reason));
        EXPECT_TRUE(server.WaitForPeerClosed(connection));
        // The failed request leaves nothing on the wire after the hello, not even an empty reply.
        EXPECT_EQ(AfterHello(connection), "");
        EXPECT_EQ(log.Count(LogType::Warning), 2); // the request and its failure
        ++connection;
    }
}

TEST_F(RemoteCmdClientTest, ALuaErrorIsReportedWithItsTraceback)
{
    Lua().DoString("function Global_DebugFunction(b) assert(false, 'broken') end", "debug function");
    Connect();

    server.Send(0, Request(R"({"body": "x"})"));
    ASSERT_TRUE(StepUntilStopped());

    const std::vector<engine::LogEntry> entries = log.Entries();
    const auto stopped = std::find_if(entries.begin(), entries.end(),
                                      [](const engine::LogEntry& e) { return e.message.starts_with(STOPPED); });
    ASSERT_NE(stopped, entries.end());
    EXPECT_THAT(stopped->message, HasSubstr("broken"));
    // The traceback goes into the entry's stack trace, apart from the message, and names the Lua
    // function that failed.
    EXPECT_THAT(stopped->stackTrace, HasSubstr("Global_DebugFunction"));
}

TEST_F(RemoteCmdClientTest, TheServersCloseEndsTheClientSilently)
{
    Lua().DoString("function Global_DebugFunction(b) return b end", "debug function");
    struct Case {
        const char* name;
        std::string before; // sent before the close
    };
    // The close comes at three points of reading: before a length, after one of its two bytes, and
    // after 7 of the 20 bytes announced.
    const Case cases[] = {
        {"waiting for a length", ""},
        {"inside a length", "\x05"},
        {"inside a body", Length16(20) + "{\"body\""},
    };
    int connection = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(connection);
        log.Clear();

        if (!c.before.empty())
            server.Send(connection, c.before);
        // Gives the client time to read the part that was sent, so that the close meets it at the
        // intended point.
        StepFor(20ms);
        server.Close(connection);
        // Ended, so a start connects anew; until then a start leaves the connection be.
        ASSERT_TRUE(StepUntil([&] {
            // Start can be repeated here because it does nothing while the client is running; the
            // first call after the client has noticed the close opens the next connection.
            RemoteCmdClient::Start();
            // Connections are numbered from 0: with connection 0 open the count is 1, and a new
            // one makes it 2.
            return server.Connections() > connection + 1;
        }));

        // Nothing but the new connection's own line.
        const int connectLines = log.Count(LogType::Warning, "Connect Remote CMD Server.");
        // The new connection may not have logged its line yet, so the total is compared with the
        // number of those lines instead of a fixed 1.
        EXPECT_EQ(log.Entries().size(), static_cast<std::size_t>(connectLines));
        ++connection;
    }
}

TEST_F(RemoteCmdClientTest, AnOverLongReplyIsCutAtACharacterWithAWarning)
{
    // 20,000 two-byte characters: 40,000 bytes; 32,767 would split the last one kept.
    Lua().DoString("function Global_DebugFunction(b) return string.rep('\\u{E9}', 20000) end", "debug function");
    Connect();
    std::string kept;
    // 16383 times 2 is 32766 bytes; one more character would need 32768, one above the limit.
    for (int i = 0; i < 16383; ++i)
        kept += "\xC3\xA9";

    EXPECT_EQ(Ask(0, R"({"body": "long"})", kept), Reply(kept));
    EXPECT_EQ(log.Count(LogType::Warning, "REMOTE DEBUG RESPONSE truncated from 40000 to 32766 bytes."), 1);
    // The response line shows the text after the cut, not the 40000 bytes that Lua returned.
    EXPECT_EQ(log.Count(LogType::Warning, "REMOTE DEBUG RESPONSE : " + kept), 1);

    // The connection goes on.
    Lua().DoString("function Global_DebugFunction(b) return 'short' end", "debug function");
    EXPECT_EQ(Ask(0, R"({"body": "next"})", "short"), Reply("short"));
}

TEST_F(RemoteCmdClientTest, RestartEndsTheConnectionWithItsWarningAndOpensANewOne)
{
    Lua().DoString("function Global_DebugFunction(b) return 'on the new one' end", "debug function");
    Connect(0);

    ConnectAs(1, &RemoteCmdClient::Restart);

    EXPECT_TRUE(server.WaitForPeerClosed(0));
    ASSERT_TRUE(StepUntilStopped());
    EXPECT_EQ(StopReasons().size(), 1u);
    EXPECT_EQ(log.Count(LogType::Warning, "Connect Remote CMD Server."), 2);
    // The old routine's end left the new connection alone.
    StepFor(30ms);
    EXPECT_EQ(Ask(1, R"({"body": "x"})", "on the new one"), Reply("on the new one"));
    // Counted again after the request, so a late second stop would show.
    EXPECT_EQ(StopReasons().size(), 1u);
}

TEST_F(RemoteCmdClientTest, RestartWhileConnectingGivesUpThatAttempt)
{
    StalledListener stalled;
    Settings("RemoteCmdHost = 127.0.0.1\nRemoteCmdPort = " + std::to_string(stalled.Port()) + "\n");
    RemoteCmdClient::Start();
    StepFor(30ms);
    // The settings change while the first attempt is still pending, so Restart has to read them
    // anew to reach the working server.
    Settings("RemoteCmdHost = 127.0.0.1\nRemoteCmdPort = " + std::to_string(server.Port()) + "\n");

    ConnectAs(0, &RemoteCmdClient::Restart);

    ASSERT_TRUE(StepUntilStopped());
    // The one line comes from the second attempt; the first was given up before it connected.
    EXPECT_EQ(log.Count(LogType::Warning, "Connect Remote CMD Server."), 1);
}

TEST_F(RemoteCmdClientTest, StartWhileConnectedKeepsTheOneConnection)
{
    Connect();

    // A second Start has to notice the running client; a new connection would make the count 2.
    RemoteCmdClient::Start();
    StepFor(50ms);

    EXPECT_EQ(server.Connections(), 1);
    EXPECT_THAT(StopReasons(), IsEmpty());
}

TEST_F(RemoteCmdClientTest, ARefusedConnectionStopsTheClientWithAWarning)
{
    Settings("RemoteCmdHost = 127.0.0.1\nRemoteCmdPort = " + std::to_string(RefusedPort()) + "\n");

    RemoteCmdClient::Start();
    ASSERT_TRUE(StepUntilStopped());

    // The reason is the system's own text for a refused connection.
    EXPECT_THAT(StopReasons(), ElementsAre("Connection refused"));
}

class RemoteCmdClientBeforeLuaTest : public RemoteCmdTest {
protected:
    // Leaves the Lua host out of the setup, so the client can connect and receive but has nothing
    // to pass a request to.
    bool RegistersLuaHost() const override { return false; }
};

TEST_F(RemoteCmdClientBeforeLuaTest, ARequestBeforeTheLuaHostIsRegisteredStopsTheClient)
{
    Connect();

    server.Send(0, Request(R"({"body": "x"})"));
    ASSERT_TRUE(StepUntilStopped());

    EXPECT_THAT(StopReasons(), ElementsAre("the Lua host is not registered"));
    // The failed lookup logs an error of its own in addition to the client's warning.
    EXPECT_EQ(log.Count(LogType::Error, "Service 12 not exist!"), 1);
    EXPECT_TRUE(server.WaitForPeerClosed(0));
}

TEST(RemoteCmdProtocolTest, ATextIsCutOnlyBetweenCharacters)
{
    using Corvane::DebugUtil::RemoteCmd::Utf8Prefix;
    struct Case {
        const char* name;
        std::string text;
        // A limit in bytes, not characters: the result may be shorter so that it ends between two
        // characters.
        std::size_t maxBytes;
        std::string expected;
    };
    // With a limit of 7, two four-byte characters are cut to the first 4 bytes, as the second
    // would need 8. Continuation bytes alone offer no start of a character to go back to, so that
    // text is cut at the limit of 5.
    const Case cases[] = {
        {"short enough", "abc", 3, "abc"},
        {"ASCII", "abcd", 3, "abc"},
        {"inside a two-byte character", "a\xC3\xA9", 2, "a"},
        {"after a two-byte character", "a\xC3\xA9z", 3, "a\xC3\xA9"},
        {"inside a three-byte character", "ab\xE6\x9D\xB1", 4, "ab"},
        {"inside a four-byte character", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 7, "\xF0\x9F\x98\x80"},
        {"the first character does not fit", "\xF0\x9F\x98\x80", 3, ""},
        {"not UTF-8: continuation bytes only", "\x80\x80\x80\x80\x80\x80", 5, "\x80\x80\x80\x80\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8Prefix(c.text, c.maxBytes), c.expected);
    }
}

} // namespace
