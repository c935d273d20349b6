// The game-server client against a scripted loopback stub, driven from Lua as a game drives it: connecting, frames
// both ways and in pieces, the oversized header, peers that close, refuse or stall, the status machine, sends in
// order, Lua errors, clients made and destroyed during the update walk, and teardown.
#include "tests/network/network_test_support.h"
#include "tests/support/tcp_stub_server.h"

#include "network/auto_reconnect_tcp_client.h"

#include "engine/engine.h"
#include "engine/time.h"

#include <gmock/gmock.h>

using namespace Corvane;
using namespace CorvaneTest;
using Common::HostServiceManager;
using Common::StatService;
using engine::LogType;
using Network::SocketClient::AutoReconnectTcpClient;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Each test runs a Lua client against the stub and reads back a list of events. In that list
// "status 3" is an attempt under way, "status 1" is connected and "status 2" is disconnected.
class TcpClientTest : public NetworkLuaTest {
protected:
    // The global `client`, of the callbacks (Lua), connected to the stub as its connection number `connection`.
    void ConnectWith(const std::string& callbacks, int connection = 0)
    {
        Lua().DoString("client = Client(" + callbacks + "); client:Connect('127.0.0.1', " +
                           std::to_string(server.Port()) + ")",
                       "connect");
        ASSERT_TRUE(StepUntil([&] { return Lua().Get<int>("client.TcpStatus") == 1; }));
        // Connection numbers start at 0, so connection number n needs n + 1 accepted connections.
        // The client can see itself connected before the stub has accepted, and server.Send needs
        // the accepted side.
        ASSERT_TRUE(server.WaitForConnections(connection + 1));
    }
    void ConnectRecorder(int connection = 0) { ConnectWith("recorder()", connection); }

    // Counts whole entries that are equal to the event, not entries that contain it.
    int Count(const std::string& event) const
    {
        const std::vector<std::string> events = Events();
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    TcpStubServer server;
};

TEST_F(TcpClientTest, FramesGoOutAsLuaBuiltThemAndArriveAsPayloads)
{
    ConnectRecorder();
    EXPECT_THAT(Events(), ElementsAre("status 3", "status 1"));

    // Lua builds the whole frame, header included, and the client sends the bytes as they are. The
    // zero byte inside "a\0b" shows that the length is not taken from a C string.
    Lua().DoString("client:Send(frame('hello')); client:Send(frame('a\\0b'))", "send");
    ASSERT_TRUE(StepUntil([&] { return server.Received(0).size() == 16; }));
    EXPECT_EQ(server.Received(0), Frame("hello") + Frame(std::string("a\0b", 3)));
    // Headers count: 4 + 5 for "hello" and 4 + 3 for the second frame make 16.
    EXPECT_EQ(Stat(StatService::StatName::TCP_SENT), 16);

    // Two frames in one write: two calls, in order.
    server.Send(0, Frame("first") + Frame("second"));
    ASSERT_TRUE(StepUntilEvent("recv second"));
    EXPECT_THAT(Events(), ElementsAre("status 3", "status 1", "recv first", "recv second"));
    // Received bytes are counted with their headers too: 9 for "first" and 10 for "second".
    EXPECT_EQ(Stat(StatService::StatName::TCP_RECEIVED), 19);
}

TEST_F(TcpClientTest, AFrameInPiecesIsDeliveredOnceWhole)
{
    Lua().DoString("sizes = {}", "sizes");
    // There is no OnStatusChanged here, so the events hold nothing but the first three characters
    // of each payload.
    ConnectWith("{OnRecvPackage = function(self, p) sizes[#sizes + 1] = #p; events[#events + 1] = p:sub(1, 3) end}");

    // b0 0, b1 0, b2 1, b3 200: 128 + 200 = 328 bytes, sent in three pieces with frames between them.
    const std::string payload = "abc" + std::string(325, 'x');
    const std::string whole = std::string("\0\0\x01\xC8", 4) + payload;
    // Cuts the header itself in half, so the length cannot be computed from the first piece.
    server.Send(0, whole.substr(0, 2));
    StepFor(std::chrono::milliseconds(30));
    // The other 2 header bytes and 98 payload bytes: the length is now known, but 230 bytes are
    // still to come.
    server.Send(0, whole.substr(2, 100));
    StepFor(std::chrono::milliseconds(30));
    EXPECT_FALSE(HasEvent("abc"));
    // The header of four zero bytes: an empty payload.
    server.Send(0, whole.substr(102) + Frame(""));
    ASSERT_TRUE(StepUntil([&] { return Lua().Get<interop::Table>("sizes").Length() == 2; }));

    EXPECT_EQ(Eval<int>("return sizes[1]"), 328);
    EXPECT_EQ(Eval<int>("return sizes[2]"), 0);
    // The empty payload adds an empty event, so "abc" is counted by itself to show that the long
    // frame came once.
    EXPECT_EQ(Count("abc"), 1);
}

TEST_F(TcpClientTest, AHeaderLongerThanTheBufferClosesTheConnection)
{
    struct Case {
        std::string header;
        std::string announced;
    };
    const Case cases[] = {
        {std::string("\0\x02\0\0", 4), "65536"},          // 2 * 2^15: one more than fits with its header
        {std::string("\xFF\xFF\xFF\xFF", 4), "2147483775"}, // the largest: would overflow a signed sum
    };
    // Each case ends with its connection closed, so the next one needs a new client and the stub's
    // next connection number.
    int connection = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced);
        Lua().DoString("events = {}", "reset");
        ConnectRecorder(connection);
        log.Clear();

        // The good frame in front must still be delivered. What follows the bad header must not,
        // since without a usable length there is no way to find where the next frame starts.
        server.Send(connection, Frame("before") + c.header + "partial payload");
        ASSERT_TRUE(StepUntilEvent("status 2"));

        EXPECT_THAT(Events(), ElementsAre("status 3", "status 1", "recv before", "status 2"));
        EXPECT_EQ(log.Count(LogType::Warning, "Package length " + c.announced +
                                                  " exceeds the receive buffer of 65536 bytes; the connection is closed."),
                  1);
        // Seen from the stub's side: the socket is really closed, not just reported as
        // disconnected.
        EXPECT_TRUE(server.WaitForPeerClosed(connection));
        ++connection;
    }
}

TEST_F(TcpClientTest, TheLargestFrameThatFitsIsDelivered)
{
    Lua().DoString("longest = 0", "longest");
    ConnectWith("{OnRecvPackage = function(self, p) longest = #p end}");

    // 65532 bytes and the 4 of the header fill the 65536-byte buffer exactly.
    server.Send(0, Frame(std::string(65532, 'z')));

    ASSERT_TRUE(StepUntil([&] { return Lua().Get<int>("longest") == 65532; }));
}

TEST_F(TcpClientTest, APeerClosingMidFrameDisconnectsWithNothingDelivered)
{
    ConnectRecorder();

    // The header and 4 of the 10 payload bytes.
    server.Send(0, Frame("0123456789").substr(0, 8));
    // Lets the client read the partial frame before the close reaches it.
    StepFor(std::chrono::milliseconds(20));
    server.Close(0);
    ASSERT_TRUE(StepUntilEvent("status 2"));

    EXPECT_THAT(Events(), ElementsAre("status 3", "status 1", "status 2"));
}

TEST_F(TcpClientTest, ARefusedPortIsTriedSixTimesThenReportedOnce)
{
    const int port = RefusedPort();
    Lua().DoString("client = Client(recorder()); client:Connect('127.0.0.1', " + std::to_string(port) + ")",
                   "refused");

    ASSERT_TRUE(StepUntilEvent("status 2"));
    // Leaves time for a seventh attempt or a second report, either of which would break the counts
    // below.
    StepFor(std::chrono::milliseconds(20));

    // The retries are silent to Lua: one "status 3" for all six attempts, and "status 2" only
    // after the last has failed.
    EXPECT_THAT(Events(), ElementsAre("status 3", "status 2"));
    EXPECT_EQ(log.Count(LogType::Warning, "Start async connect to server : 127.0.0.1:" + std::to_string(port)), 6);
    EXPECT_EQ(log.Count(LogType::Log, "Connection fail with exception : Connection refused"), 6);
    EXPECT_EQ(Lua().Get<int>("client.TcpStatus"), 2);
}

TEST_F(TcpClientTest, AStalledAttemptTimesOutOnGameTimeAndNeverAtTimeScaleZero)
{
    const StalledListener stalled;
    const std::string start = "Start async connect to server : 127.0.0.1:" + std::to_string(stalled.Port());
    Lua().DoString("client = Client(recorder()); client:Connect('127.0.0.1', " + std::to_string(stalled.Port()) + ")",
                   "stalled");

    // At time scale 0 no game time passes: the attempt stays.
    engine::Time::SetTimeScale(0.0f);
    // Each step passes one second of unscaled time, ten in all, which is far beyond the 2 s limit
    // if the timeout did not follow game time.
    for (int frame = 0; frame < 10; ++frame)
        engine::Engine::Step(1.0f);
    EXPECT_EQ(log.Count(LogType::Warning, start), 1);
    EXPECT_THAT(Events(), ElementsAre("status 3"));

    // A stalled connect never answers, so game time may run ahead of real time here: 0.5 s a frame, more than 2 s
    // after five frames; each retry has 2 s of its own.
    engine::Time::SetTimeScale(1.0f);
    // Six attempts of about five frames each take some 30 frames, so 40 is a bound that ends the
    // loop if the client never gives up.
    for (int frame = 0; frame < 40 && !HasEvent("status 2"); ++frame) {
        engine::Engine::Step(0.5f);
        // After the third step 1.5 s of game time have passed, still under the 2 s limit, so there
        // must be no retry yet.
        if (frame == 2) {
            EXPECT_EQ(log.Count(LogType::Warning, start), 1);
        }
    }

    EXPECT_THAT(Events(), ElementsAre("status 3", "status 2"));
    EXPECT_EQ(log.Count(LogType::Warning, start), 6);
}

TEST_F(TcpClientTest, TheStatusSetterIsTheStatusMachine)
{
    Lua().DoString("updates = 0\n"
                   "local callbacks = recorder(); callbacks.OnUpdate = function() updates = updates + 1 end\n"
                   "client = Client(callbacks)\n"
                   "hasUpdate = client.updateCallback == callbacks.OnUpdate\n"
                   "client.TcpStatus = Status.NONE",
                   "setter");
    StepFor(std::chrono::milliseconds(20));
    // NONE: no updates, and setting the same value reports nothing.
    EXPECT_EQ(Lua().Get<int>("updates"), 0);
    // A new client already has the status NONE, which is why assigning it counts as no change.
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(Lua().Get<bool>("hasUpdate"));

    // The same status twice in one chunk: the second assignment must add no event.
    Lua().DoString("client.TcpStatus = Status.DISCONNECTED; client.TcpStatus = Status.DISCONNECTED", "disconnect");
    // Two single steps instead of StepFor, whose number of frames depends on real time: the test
    // expects exactly one update per frame.
    engine::Engine::Step(0.01f);
    engine::Engine::Step(0.01f);

    EXPECT_THAT(Events(), ElementsAre("status 2"));
    EXPECT_EQ(Lua().Get<int>("updates"), 2);
}

TEST_F(TcpClientTest, ASendBeforeAnyConnectionFailsAndIsStillCounted)
{
    Lua().DoString("client = Client(recorder()); client:Send(frame('early'))", "early");
    // Send itself reports nothing; the failure reaches Lua with the next step.
    EXPECT_TRUE(Events().empty());

    engine::Engine::Step(0.01f);

    EXPECT_THAT(Events(), ElementsAre("status 2"));
    EXPECT_EQ(log.Count(LogType::Warning, "Socket write exception : Transport endpoint is not connected"), 1);
    // Bytes are counted when they are handed to Send, not when they are written: 4 + 5 for
    // "early", although nothing left the machine.
    EXPECT_EQ(Stat(StatService::StatName::TCP_SENT), 9);
}

TEST_F(TcpClientTest, SendsArriveInCallOrder)
{
    ConnectRecorder();
    std::string expected;
    // Each frame has its own number and a run of one letter that changes from frame to frame, so a
    // swapped, lost or interleaved frame shows in the comparison. The burst is about 200 kB in
    // all.
    for (int i = 0; i < 200; ++i)
        expected += Frame(std::to_string(i) + std::string(1000, static_cast<char>('a' + i % 26)));

    // Builds the same bytes as the loop above, 97 being 'a', and queues all 200 sends in one chunk
    // with no step in between.
    Lua().DoString("for i = 0, 199 do client:Send(frame(tostring(i) .. string.rep(string.char(97 + i % 26), 1000))) end",
                   "burst");
    // Waits with >= so that surplus bytes end the wait and fail the comparison, instead of running
    // into the timeout.
    ASSERT_TRUE(StepUntil([&] { return server.Received(0).size() >= expected.size(); }));

    EXPECT_EQ(server.Received(0), expected);
}

TEST_F(TcpClientTest, DestroyWhileConnectedReportsDisconnectedOnceAndStopsUpdates)
{
    ConnectRecorder();
    Lua().DoString("client:Destroy()", "destroy");
    ASSERT_TRUE(StepUntilEvent("status 2"));
    // More frames after the report, in which a second "status 2" would show.
    StepFor(std::chrono::milliseconds(20));

    EXPECT_THAT(Events(), ElementsAre("status 3", "status 1", "status 2"));
    // Leaving the service's list is what ends the updates, since the service's walk goes over that
    // list.
    EXPECT_TRUE(Network::NetworkService::Get()->Clients().empty());
    EXPECT_TRUE(server.WaitForPeerClosed(0));
}

TEST_F(TcpClientTest, ADestroyedClientRetriesAtOnceAndOpensNothing)
{
    Lua().DoString("client = Client(recorder()); client:Destroy(); client:Connect('127.0.0.1', " +
                       std::to_string(server.Port()) + ")",
                   "destroyed");

    ASSERT_TRUE(StepUntilEvent("status 2"));

    EXPECT_THAT(Events(), ElementsAre("status 3", "status 2"));
    // Connect on a destroyed client still goes through all six attempts and reports the failure as
    // usual, so Lua gets its "status 2". No attempt reaches the stub, though it is listening.
    EXPECT_EQ(log.Count(LogType::Warning, "Start async connect to server : 127.0.0.1:" + std::to_string(server.Port())), 6);
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(TcpClientTest, ConnectWhileConnectedGivesTheOldConnectionUpQuietly)
{
    ConnectRecorder();
    TcpStubServer other;

    Lua().DoString("client:Connect('127.0.0.1', " + std::to_string(other.Port()) + ")", "again");
    ASSERT_TRUE(StepUntil([&] { return Count("status 1") == 2; }));

    // No "status 2" between the two connections: the old one is dropped as part of connecting
    // again, and Lua must not take it for a lost connection.
    EXPECT_THAT(Events(), ElementsAre("status 3", "status 1", "status 3", "status 1"));
    EXPECT_TRUE(server.WaitForPeerClosed(0));
    EXPECT_TRUE(other.WaitForConnections(1));
    EXPECT_EQ(log.CountContaining(LogType::Log, "Connection fail"), 0);
}

TEST_F(TcpClientTest, ConnectDuringAnAttemptLeavesOneAttemptInFlight)
{
    const StalledListener stalled;
    // Both calls run in one chunk, so the attempt at the stalled port is still open when the
    // second one replaces it.
    Lua().DoString("client = Client(recorder()); client:Connect('127.0.0.1', " + std::to_string(stalled.Port()) +
                       "); client:Connect('127.0.0.1', " + std::to_string(server.Port()) + ")",
                   "twice");

    ASSERT_TRUE(StepUntilEvent("status 1"));
    StepFor(std::chrono::milliseconds(30));

    // The first attempt's end is ignored: no failure is counted or logged, and no second connection is made.
    EXPECT_THAT(Events(), ElementsAre("status 3", "status 1"));
    EXPECT_EQ(log.CountContaining(LogType::Log, "Connection fail"), 0);
    EXPECT_EQ(server.Connections(), 1);
}

TEST_F(TcpClientTest, LuaErrorsAreLoggedWithTracebacksAndEverythingGoesOn)
{
    // All three callbacks of faulty raise an error, and each recording callback stores its entry
    // first, so the test can tell that it was called. healthy never connects; DISCONNECTED is
    // enough for it to get updates.
    Lua().DoString("seen = {}\n"
                   "faulty = Client({OnRecvPackage = function(self, p) seen[#seen + 1] = p; if p == 'bad' then assert(false, 'cannot read ' .. p) end end,\n"
                   "                OnUpdate = function() assert(false, 'update broke') end,\n"
                   "                OnStatusChanged = function(self, s) events[#events + 1] = 'faulty ' .. s; assert(false, 'status broke') end})\n"
                   "healthyUpdates = 0\n"
                   "healthy = Client({OnUpdate = function() healthyUpdates = healthyUpdates + 1 end})\n"
                   "healthy.TcpStatus = Status.DISCONNECTED\n"
                   "faulty:Connect('127.0.0.1', " + std::to_string(server.Port()) + ")",
                   "faulty");
    ASSERT_TRUE(StepUntilEvent("faulty 1"));
    ASSERT_TRUE(server.WaitForConnections(1));

    // "good" comes in the same write as "bad", so the error must not lose the rest of what was
    // received; "later" shows that the connection goes on reading.
    server.Send(0, Frame("bad") + Frame("good"));
    server.Send(0, Frame("later"));
    ASSERT_TRUE(StepUntil([&] { return Lua().Get<interop::Table>("seen").Length() == 3; }));
    const int before = Lua().Get<int>("healthyUpdates");
    engine::Engine::Step(0.01f);

    EXPECT_EQ(Eval<std::string>("return seen[2]"), "good");
    EXPECT_EQ(Eval<std::string>("return seen[3]"), "later");
    // faulty was created first, so its update fails before healthy's turn in the walk. Exactly one
    // more update shows that the error did not end the walk.
    EXPECT_EQ(Lua().Get<int>("healthyUpdates"), before + 1);
    EXPECT_EQ(Lua().Get<int>("faulty.TcpStatus"), 1);
    int withTraceback = 0;
    for (const engine::LogEntry& entry : log.Entries()) {
        if (entry.type == LogType::Exception && entry.message.find("cannot read bad") != std::string::npos)
            withTraceback += entry.stackTrace.find("traceback") != std::string::npos ? 1 : 0;
    }
    // "bad" was delivered once, so there is one such entry. The other two errors can repeat, with
    // each frame or status change, and are checked with a lower bound.
    EXPECT_EQ(withTraceback, 1);
    EXPECT_GE(log.CountContaining(LogType::Exception, "update broke"), 1);
    EXPECT_GE(log.CountContaining(LogType::Exception, "status broke"), 1);
}

TEST_F(TcpClientTest, ClientsMadeOrDestroyedDuringTheUpdateWalkAreSafe)
{
    // second is created before first in spite of the names. The `made` check keeps first from
    // making a client in each frame, while Destroy is called on second in each one, so repeated
    // calls must do no harm.
    Lua().DoString("order = {}\n"
                   "local function updater(name, action) return {OnUpdate = function() order[#order + 1] = name; if action then action() end end} end\n"
                   "second = Client(updater('second'))\n"
                   "first = Client(updater('first', function()\n"
                   "    if not made then made = Client(updater('made')); made.TcpStatus = Status.DISCONNECTED end\n"
                   "    second:Destroy()\n"
                   "end))\n"
                   "first.TcpStatus = Status.DISCONNECTED\n"
                   "second.TcpStatus = Status.DISCONNECTED",
                   "walk");
    // The service walks in creation order: second, then first, which destroys second and makes a third.
    engine::Engine::Step(0.01f);
    engine::Engine::Step(0.01f);
    engine::Engine::Step(0.01f);

    const auto order = Lua().Get<interop::Table>("order");
    std::vector<std::string> names;
    for (lua_Integer i = 1; i <= order.Length(); ++i)
        names.push_back(order.Get<std::string>(i));
    // Frame one: second, then first; the client made there is not walked until the next frame.
    // Frames two and three: first, then made, with second gone.
    EXPECT_THAT(names, ElementsAre("second", "first", "first", "made", "first", "made"));
}

TEST_F(TcpClientTest, AClientDroppedWithWorkPendingIsFreedAfterItEnds)
{
    std::weak_ptr<AutoReconnectTcpClient> weak;
    {
        // Created from C++ so that no Lua variable holds the client; after the block only its own
        // pending work can keep it alive.
        auto client = AutoReconnectTcpClient::Create(Lua().DoString("return recorder()", "table").front().As<interop::Table>());
        client->Connect("127.0.0.1", server.Port());
        client->Send({1, 2, 3});
        client->Destroy();
        weak = client;
    }
    // Checked before any step: the queued connect and send still need the client, so dropping the
    // last outside pointer must not free it yet.
    EXPECT_FALSE(weak.expired());

    ASSERT_TRUE(StepUntil([&] { return weak.expired(); }));
    // Being dropped does not cut the work short: the destroyed client goes through all six
    // attempts before it is freed.
    EXPECT_EQ(log.Count(LogType::Warning, "Start async connect to server : 127.0.0.1:" + std::to_string(server.Port())), 6);
}

TEST_F(TcpClientTest, TheTeardownDestroysEveryClientAndCallsNoLua)
{
    ConnectRecorder();
    // One client with a connection and one without. The events are cleared last, so whatever is in
    // the list afterwards comes from the teardown.
    Lua().DoString("other = Client(recorder()); other.TcpStatus = Status.DISCONNECTED; events = {}", "two");

    HostServiceManager::Shutdown();
    StepFor(std::chrono::milliseconds(30));

    // Unlike Destroy from Lua, the shutdown reports no "status 2", although it closes the socket
    // all the same.
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(server.WaitForPeerClosed(0));
}

TEST_F(TcpClientTest, AClientWithoutTheServiceWorksWithoutUpdates)
{
    HostServiceManager::Unregister(static_cast<int>(HostServiceManager::ServiceType::NETWORK_SERVICE));
    // Drops what was logged up to here, so that the count below covers only what creating and
    // connecting the client logs.
    log.Clear();

    // This helper waits for the connected status, so it also shows that connecting does not depend
    // on the service's update walk.
    ConnectRecorder();

    EXPECT_EQ(log.Count(LogType::Error, "Service 10 not exist!"), 1);
}

TEST_F(TcpClientTest, AHostNameIsResolvedOverIPv4)
{
    Lua().DoString("client = Client(recorder()); client:Connect('localhost', " + std::to_string(server.Port()) + ")",
                   "named");

    ASSERT_TRUE(StepUntilEvent("status 1"));
    EXPECT_TRUE(server.WaitForConnections(1));
}

} // namespace
