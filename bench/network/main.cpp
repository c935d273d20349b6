// Networking costs beside their baselines: cutting frames from the receive buffer against memcpy of the same bytes,
// a loopback round trip through the game-server client against a bare asio echo, and a cache hit of RequestText
// against reading the same file directly.
#include "network/auto_reconnect_tcp_client.h"
#include "network/http_file_request.h"
#include "network/network_service.h"
#include "network/package_frame.h"
#include "network/remote_file_cache.h"

#include "core/global_coroutine_runner_service.h"
#include "core/host_service_manager.h"
#include "core/stat_service.h"

#include "tests/support/tcp_stub_server.h"

#include "lua_interop/interop.h"

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/net/socket_io.h"

#include <asio/read.hpp>
#include <asio/write.hpp>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Corvane::Common::HostServiceManager;
using Corvane::Network::SocketClient::AutoReconnectTcpClient;
using Corvane::Network::SocketClient::ReceiveBuffer;

// Builds one frame: a four-byte length header, high byte first, then the payload. The last header
// byte carries 7 bits of the length and the three before it 8 bits each, so the weights are
// 8388608, 32768, 128 and 1. A payload of 4096 gives the bytes 0, 0, 32, 0, and one of 300 gives
// 0, 0, 2, 44.
std::string Frame(std::size_t payload)
{
    std::uint32_t n = static_cast<std::uint32_t>(payload);
    std::string frame{static_cast<char>(n / 8388608), static_cast<char>(n % 8388608 / 32768),
                      static_cast<char>(n % 32768 / 128), static_cast<char>(n % 128)};
    for (std::size_t i = 0; i < payload; ++i)
        frame += static_cast<char>('a' + i % 26);
    return frame;
}

// As many frames of that payload as fit the receive buffer whole.
std::string Frames(std::size_t payload)
{
    const std::string one = Frame(payload);
    std::string all;
    // Stops before a frame would be cut off, so the result holds whole frames only. A frame is at
    // least its four header bytes, so the loop ends; a payload too large for the buffer yields an
    // empty string.
    while (all.size() + one.size() <= ReceiveBuffer::CAPACITY)
        all += one;
    return all;
}

// The floor for BM_CutFrames: the same bytes moved in one block, with no headers to read.
void BM_MemcpyOfTheFrames(benchmark::State& state)
{
    const std::string frames = Frames(static_cast<std::size_t>(state.range(0)));
    std::vector<char> target(frames.size());
    for (auto _ : state) {
        std::memcpy(target.data(), frames.data(), frames.size());
        // Makes the compiler treat the copied bytes as read, so it can't drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frames.size()));
}

// Every payload is copied out, as the client copies each into a Lua string.
void BM_CutFrames(benchmark::State& state)
{
    const std::string frames = Frames(static_cast<std::size_t>(state.range(0)));
    auto buffer = std::make_unique<ReceiveBuffer>();
    // The bytes go in once, outside the timed loop. Each pass then only resets the buffer and
    // commits the same length again, which relies on Reset and Cut leaving the bytes in place.
    std::memcpy(buffer->FreeSpace().data(), frames.data(), frames.size());
    std::vector<char> target(frames.size());
    for (auto _ : state) {
        buffer->Reset();
        buffer->Commit(frames.size());
        char* out = target.data();
        // The payloads land back to back in the target. It is sized for the frames with their
        // headers, so it has four bytes to spare per frame.
        buffer->Cut([&](std::string_view payload) {
            std::memcpy(out, payload.data(), payload.size());
            out += payload.size();
            return true;
        });
        benchmark::ClobberMemory();
    }
    // Headers count as processed bytes here too, which keeps the rate comparable with the memcpy
    // case.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frames.size()));
}

// The registry with the statistics and network services, a persistent folder for the stat log, and the routine
// runner on a service object.
struct Host {
    // The persistent path and its folder are set up before the statistics service is registered.
    // The folder member is ready by then, as members are initialised before the constructor's body
    // runs.
    Host()
    {
        engine::Application::SetPersistentDataPath(folder.string());
        std::filesystem::create_directories(folder);
        HostServiceManager::Initialize();
        HostServiceManager::Register(std::make_shared<Corvane::Common::StatService>());
        HostServiceManager::InitializeServiceObject();
        HostServiceManager::Register(std::make_shared<Corvane::Network::NetworkService>());
        HostServiceManager::Register(std::make_shared<Corvane::Common::GlobalCoroutineRunnerService>());
    }
    ~Host()
    {
        // The services go down before their folder is deleted. The error_code overload keeps a
        // failed removal from throwing out of the destructor.
        HostServiceManager::Shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "corvane-network-bench";
};

// Built on the first call and shared by the cases that need services. They call it ahead of their
// timed loops, so the setup isn't measured.
Host& TheHost()
{
    static Host host;
    return host;
}

void BM_RoundTripThroughTheClient(benchmark::State& state)
{
    TheHost();
    CorvaneTest::TcpStubServer echo(true);
    interop::State lua;
    // The Lua callback counts the packages that arrive; the timed loop watches this global to
    // learn that an echo is back.
    lua.DoString("received = 0; callbacks = {OnRecvPackage = function(self, p) received = received + 1 end}", "bench");
    const auto client = AutoReconnectTcpClient::Create(lua.Get<interop::Table>("callbacks"));
    client->Connect("127.0.0.1", echo.Port());
    // The connection makes progress only while the sockets are polled. The bound keeps a connect
    // that never succeeds from hanging the program.
    for (int i = 0; i < 100000 && client->GetTcpStatus() != AutoReconnectTcpClient::Status::CONNECTED; ++i)
        engine::SocketIo::Poll();
    const std::string frame = Frame(static_cast<std::size_t>(state.range(0)));
    // The frame already carries its header, so what is sent comes back from the echo as one
    // complete package.
    const std::vector<std::uint8_t> bytes(frame.begin(), frame.end());
    std::int64_t expected = 0;
    // One package is in flight at a time: the next send waits until the received count has caught
    // up with the sent count, or the poll bound runs out.
    for (auto _ : state) {
        client->Send(bytes);
        ++expected;
        // The pump's work, without the rest of the frame.
        for (int i = 0; i < 10000000 && lua.Get<std::int64_t>("received") < expected; ++i)
            engine::SocketIo::Poll();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
    // The polls after Destroy let outstanding socket work finish while the Lua state and the echo
    // server still exist.
    client->Destroy();
    for (int i = 0; i < 100; ++i)
        engine::SocketIo::Poll();
}

void BM_RoundTripBareAsio(benchmark::State& state)
{
    CorvaneTest::TcpStubServer echo(true);
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect({asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(echo.Port())});
    // Turns off Nagle's algorithm, so a small frame leaves at once instead of waiting to be merged
    // with later data.
    socket.set_option(asio::ip::tcp::no_delay(true));
    const std::string frame = Frame(static_cast<std::size_t>(state.range(0)));
    // Sized to the whole frame, since asio::read blocks until the buffer is full; that makes each
    // pass a complete round trip.
    std::string answer(frame.size(), '\0');
    for (auto _ : state) {
        asio::write(socket, asio::buffer(frame));
        asio::read(socket, asio::buffer(answer));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}

// The key of the cache file both file cases write beforehand. A hit is answered from disk, so
// nothing has to listen on this port.
const std::string CACHED_URL = "http://127.0.0.1:1/cached.txt";

void BM_CacheHitRequestText(benchmark::State& state)
{
    TheHost();
    std::string error;
    const std::vector<std::uint8_t> body(static_cast<std::size_t>(state.range(0)), 'x');
    std::filesystem::create_directories(Corvane::Network::HttpClient::RemoteFileCache::Directory());
    // Puts the body in the cache before timing starts, so the requests below find it there.
    Corvane::Network::HttpClient::RemoteFileCache::Write(
        Corvane::Network::HttpClient::RemoteFileCache::PathOf(CACHED_URL), body, error);
    Corvane::Network::HttpClient::HttpFileRequest request;
    for (auto _ : state) {
        // The callback sets this by reference, so the frames are stepped until it has run, at most
        // 100 of them.
        bool done = false;
        request.RequestText(CACHED_URL, [&](std::optional<std::string> text) {
            done = true;
            benchmark::DoNotOptimize(text);
        });
        // The answer comes in the next frame, as a download's would.
        for (int i = 0; i < 100 && !done; ++i)
            engine::Engine::Step(0.0f);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_ReadTheFileDirectly(benchmark::State& state)
{
    TheHost();
    std::string error;
    const std::vector<std::uint8_t> body(static_cast<std::size_t>(state.range(0)), 'x');
    // The same path and body as in the cache-hit case, so the two differ only in the way to the
    // file.
    const std::string path = Corvane::Network::HttpClient::RemoteFileCache::PathOf(CACHED_URL);
    std::filesystem::create_directories(Corvane::Network::HttpClient::RemoteFileCache::Directory());
    Corvane::Network::HttpClient::RemoteFileCache::Write(path, body, error);
    for (auto _ : state) {
        // Opened anew on each pass, so the cost of opening is part of the baseline.
        std::ifstream file(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_MemcpyOfTheFrames)->Arg(64)->Arg(4096);
BENCHMARK(BM_CutFrames)->Arg(64)->Arg(4096);
BENCHMARK(BM_RoundTripBareAsio)->Arg(64)->Arg(4096);
BENCHMARK(BM_RoundTripThroughTheClient)->Arg(64)->Arg(4096);
BENCHMARK(BM_ReadTheFileDirectly)->Arg(4096);
BENCHMARK(BM_CacheHitRequestText)->Arg(4096);

BENCHMARK_MAIN();
