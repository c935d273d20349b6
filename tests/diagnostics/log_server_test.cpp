// The log server on a real UDP socket, asked by a real client on 127.0.0.1 (and 127.0.0.2 for the allow-list): the
// reply's datagrams, the contents of each command, the files that are not there, and the senders it answers.
#include "tests/diagnostics/error_log_test_support.h"

#include "diagnostics/log_server_options.h"
#include "diagnostics/udp_socket.h"

#include "core/ini_read.h"
#include "tests/support/log_server_client.h"

#include "engine/log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace CorvaneTest;
using Corvane::Common::IniRead;
using Corvane::DebugUtil::ErrorLogToFile;
using Corvane::DebugUtil::LogServerOptions;
using engine::Log;
using engine::LogType;
using Sizes = std::vector<std::size_t>;

namespace {

using namespace std::chrono_literals;

// Long enough for a reply on loopback to have come if one were sent.
constexpr auto NO_REPLY_WAIT = 300ms;

// Port 0 asks the system for a free port, so tests don't compete for a fixed one. The other
// options are kept, and the port really used is read from LogServerPort().
LogServerOptions AnyFreePort(LogServerOptions options = {})
{
    options.port = 0;
    return options;
}

// Text whose 512-byte pieces differ, so a piece out of place shows.
std::string Text(std::size_t size)
{
    std::string text;
    // 23 doesn't divide 512, so the pieces begin with different letters: the second at 512 % 23 =
    // 6 with 'g', the third at 1024 % 23 = 12 with 'm'.
    for (std::size_t i = 0; i < size; ++i)
        text += static_cast<char>('a' + i % 23);
    return text;
}

class LogServerTest : public ErrorLogTest {
protected:
    // Starts the service unless the test has already done so, then its server, and returns the
    // port to ask. A port of 0 means that the server isn't listening.
    std::uint16_t StartServer(const LogServerOptions& options = AnyFreePort())
    {
        ErrorLogToFile& errorLog = service ? *service : Start();
        errorLog.StartLogServer(options);
        EXPECT_NE(errorLog.LogServerPort(), 0);
        return errorLog.LogServerPort();
    }
};

TEST_F(LogServerTest, TheContentComesInDatagramsOf512BytesAfterItsCount)
{
    struct Case {
        const char* name;
        std::size_t previousLog; // bytes of the previous run's log
        const char* command;
        Sizes sizes;
    };
    // The first datagram is the 4-byte count. 1300 bytes follow as 512 + 512 + 276, while 1024
    // bytes end with a full piece and no empty one after it. An answer without content is a count
    // and one empty datagram.
    const Case cases[] = {
        {"1,300 bytes", 1300, "last-error.log", {4, 512, 512, 276}},
        {"exactly 1,024 bytes", 1024, "last-error.log", {4, 512, 512}},
        {"fewer than 512", 30, "last-error.log", {4, 30}},
        {"an unknown command", 1300, "status", {4, 0}},
        {"a command with a line end is no command", 1300, "last-error.log\n", {4, 0}},
        {"commands are case-sensitive", 1300, "LAST-ERROR.LOG", {4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolders run;
        const std::string previous = Text(c.previousLog);
        // Initialize turns the error.log it finds into the previous run's log, so the text is
        // written before that call and asked for as last-error.log.
        run.persistent.Write("error.log", previous);
        ErrorLogToFile errorLog;
        errorLog.Initialize();
        errorLog.StartLogServer(AnyFreePort());

        const LogServerReply reply = RequestFromLogServer(errorLog.LogServerPort(), c.command);

        EXPECT_EQ(reply.Sizes(), c.sizes);
        // An answer without content is exactly {4, 0}. {4, 30} has two datagrams as well and is
        // told apart by its last size.
        const bool answered = c.sizes.size() > 2 || c.sizes.back() > 0;
        EXPECT_EQ(reply.Count(), answered ? static_cast<std::int32_t>(previous.size()) : 0);
        EXPECT_EQ(reply.Content(), answered ? previous : "");
        errorLog.Destroy();
    }
}

TEST_F(LogServerTest, TheCurrentLogHoldsTheQueuedEntriesAndTheNextOneFollowsWhatWasSent)
{
    const std::uint16_t port = StartServer();
    Log::Warning("before the request");

    const LogServerReply reply = RequestFromLogServer(port, "error.log");
    Log::Warning("after the request");
    // The service is stopped before the file is read, so that the entry logged after the reply has
    // been written too.
    Stop();

    EXPECT_EQ(Unstamped(reply.Content()), "[stamp] [WARNING]: before the request\n");
    EXPECT_EQ(reply.Count(), static_cast<std::int32_t>(reply.Content().size()));
    const std::string file = ErrorLog();
    // The reply must be the exact beginning of the file, so the later entry neither repeats nor
    // replaces what was sent.
    ASSERT_TRUE(file.starts_with(reply.Content()));
    EXPECT_EQ(Unstamped(file.substr(reply.Content().size())), "[stamp] [WARNING]: after the request\n");
}

TEST_F(LogServerTest, FilesThatAreNotThereAreAnsweredEmptyAndTheServerGoesOn)
{
    // No previous run's log and no build information.
    const std::uint16_t port = StartServer();

    for (const char* command : {"last-error.log", "git-stat"}) {
        SCOPED_TRACE(command);
        const LogServerReply reply = RequestFromLogServer(port, command);
        EXPECT_EQ(reply.Sizes(), (Sizes{4, 0}));
        EXPECT_EQ(reply.Count(), 0);
    }
    Log::Warning("still answering");
    EXPECT_EQ(Unstamped(RequestFromLogServer(port, "error.log").Content()), "[stamp] [WARNING]: still answering\n");
}

TEST_F(LogServerTest, TheBuildInformationIsThePersistentCopyWhenThereIsOne)
{
    folders.shipped.Write("BuildInfo.txt", "commit 1a2b3c\n");
    const std::uint16_t port = StartServer();

    EXPECT_EQ(RequestFromLogServer(port, "git-stat").Content(), "commit 1a2b3c\n");
    // Written while the server runs and after it has answered once, so the choice between the two
    // copies has to be made for each request.
    folders.persistent.Write("BuildInfo.txt", "commit 4d5e6f (hot fix)\n");
    EXPECT_EQ(RequestFromLogServer(port, "git-stat").Content(), "commit 4d5e6f (hot fix)\n");
}

TEST_F(LogServerTest, OnlyAllowedSendersAreAnswered)
{
    struct Case {
        const char* name;
        const char* settings;
        bool answers127001;
        bool answers127002;
    };
    const Case cases[] = {
        {"outside Shipping", "[GAME]\nMode=Development\n", true, true},
        {"Shipping still answers loopback", "[GAME]\nMode=Shipping\n", true, true},
        {"LogServerAllow replaces the list", "[GAME]\nMode=Development\n[DEBUG]\nLogServerAllow=127.0.0.1\n", true, false},
        {"prefixes and a whole address", "[DEBUG]\nLogServerAllow = 10.0.0.0/8, 127.0.0.2/32\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolders run;
        ErrorLogToFile errorLog;
        errorLog.Initialize();
        errorLog.StartLogServer(AnyFreePort(LogServerOptions::FromSettings(IniRead::ParseText(c.settings).get())));
        const std::uint16_t port = errorLog.LogServerPort();

        // A refused sender gets nothing, and the server still answers the next one.
        const LogServerReply fromSecond = RequestFromLogServer(port, "git-stat", "127.0.0.2", NO_REPLY_WAIT);
        const LogServerReply fromFirst = RequestFromLogServer(port, "git-stat", "127.0.0.1", NO_REPLY_WAIT);

        // These folders hold no build information, so an allowed sender gets a count and an empty
        // datagram, while a refused one gets no datagram at all.
        const Sizes answer{4, 0};
        EXPECT_EQ(fromSecond.Sizes(), c.answers127002 ? answer : Sizes());
        EXPECT_EQ(fromFirst.Sizes(), c.answers127001 ? answer : Sizes());
        errorLog.Destroy();
    }
}

TEST_F(LogServerTest, APortThatIsTakenLeavesTheLogWithoutServerAndSaysSo)
{
    // This socket holds its port until the test ends, so the server's own attempt to bind that
    // port fails.
    const Corvane::DebugUtil::UdpSocket taken(0);
    LogServerOptions options;
    options.port = taken.LocalPort();

    Start().StartLogServer(options);
    Log::Warning("logged all the same");
    Stop();

    EXPECT_EQ(service->LogServerPort(), 0);
    EXPECT_EQ(log.CountContaining(LogType::Warning,
                                  "The log server cannot listen on UDP port " + std::to_string(options.port)),
              1);
    // The failure concerns the server alone: an entry logged after it still reaches the file.
    EXPECT_NE(ErrorLog().find("[WARNING]: logged all the same\n"), std::string::npos);
}

TEST_F(LogServerTest, TheServerEndsWithTheService)
{
    const std::uint16_t port = StartServer();
    Stop();

    // No reply can end the wait early here, so the client is given the short NO_REPLY_WAIT.
    EXPECT_TRUE(RequestFromLogServer(port, "error.log", "127.0.0.1", NO_REPLY_WAIT).datagrams.empty());
}

} // namespace
