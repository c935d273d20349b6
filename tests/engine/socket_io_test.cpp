// The socket context: its handlers run in the frame's pump on the main thread, and one that throws is logged while
// the rest still run.
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/net/socket_io.h"

#include "tests/support/log_capture.h"
#include "tests/support/tcp_stub_server.h"

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using namespace CorvaneTest;

// Posts work to the shared asio context and checks that none of it runs until Engine::Step is
// called, which then runs the ready handlers in the order they were posted. The first two tests
// need a single step, while the last does a real loopback read and steps frames until the
// completion handler reports back. The handlers capture locals by reference, so a step has to run
// them before those locals go out of scope.
TEST(SocketIo, HandlersRunInTheFramesPumpNotBefore)
{
    std::vector<int> ran;
    asio::post(SocketIo::Context(), [&] { ran.push_back(1); });
    EXPECT_TRUE(ran.empty());

    Engine::Step(0.01f);

    EXPECT_EQ(ran, std::vector<int>{1});
}

TEST(SocketIo, AThrowingHandlerIsLoggedAndTheOthersRun)
{
    const LogCapture log;
    std::vector<int> ran;
    asio::post(SocketIo::Context(), [&] { ran.push_back(1); });
    asio::post(SocketIo::Context(), [] { throw std::runtime_error("handler broke"); });
    asio::post(SocketIo::Context(), [&] { ran.push_back(3); });

    Engine::Step(0.01f);

    // The throwing handler was queued between the other two, so the 3 shows that the same step
    // went on past the exception.
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(log.Count(LogType::Exception, "handler broke"), 1);
}

TEST(SocketIo, ASocketReadCompletesOnTheMainThreadOfAFrame)
{
    TcpStubServer server;
    asio::ip::tcp::socket socket(SocketIo::Context());
    socket.connect({asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(server.Port())});
    ASSERT_TRUE(server.WaitForConnections(1));
    server.Send(0, "ping");
    // async_read succeeds only when the whole buffer is full, so its length has to match the four
    // bytes sent.
    std::string received(4, '\0');
    bool done = false;
    bool onMain = false;
    asio::async_read(socket, asio::buffer(received), [&](std::error_code error, std::size_t) {
        done = !error;
        onMain = Log::IsMainThread();
    });

    // Delivery takes real time, so the loop allows up to 200 frames with 2 ms sleeps between them,
    // at least 0.4 seconds in all. A read error leaves done false and fails the test after the
    // loop.
    for (int frame = 0; frame < 200 && !done; ++frame) {
        Engine::Step(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    EXPECT_TRUE(done);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(received, "ping");
}
