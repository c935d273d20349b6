// The network suites' fixture: the registry with the statistics, network and routine services on a service object,
// the Lua host on the test program, and Lua helpers that record callbacks and build package frames.
#pragma once

#include "tests/lua/lua_test_support.h"
#include "tests/support/real_time_frames.h"

#include "network/network_service.h"

#include "core/global_coroutine_runner_service.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneTest {

// A package frame: the four header bytes with the weights 2^23, 2^15, 2^7 and 1, then the payload.
inline std::string Frame(const std::string& payload)
{
    // Each step takes out one weight and passes on the remainder. For 40000 bytes b0 is 0, b1 is 1
    // with 7232 left, and that gives 56 and 64. The last byte stays below 128, while the two
    // before it use the full range up to 255.
    std::uint32_t n = static_cast<std::uint32_t>(payload.size());
    const auto b0 = static_cast<char>(n / 8388608);
    n %= 8388608;
    const auto b1 = static_cast<char>(n / 32768);
    n %= 32768;
    // The brace list makes a string of exactly four characters, so zero header bytes are kept and
    // do not end it.
    return std::string{b0, b1, static_cast<char>(n / 128), static_cast<char>(n % 128)} + payload;
}

// Services are set up afresh for each test, and Lua callbacks write lines into the global table
// `events`, which the C++ helpers below read back and wait on.
class NetworkLuaTest : public LuaHostTest {
protected:
    void SetUp() override
    {
        using Corvane::Common::HostServiceManager;
        HostServiceManager::Initialize();
        HostServiceManager::Register(std::make_shared<Corvane::Common::StatService>());
        HostServiceManager::InitializeServiceObject();
        HostServiceManager::Register(std::make_shared<Corvane::Network::NetworkService>());
        HostServiceManager::Register(std::make_shared<Corvane::Common::GlobalCoroutineRunnerService>());
        // The Lua host is started only after the services are registered, and the helper script
        // needs the host, so this order has to stay.
        m_host = StartHost();
        // The recorded functions take `self` first because they are called as methods of the table
        // from `recorder`. The Lua `frame` repeats the arithmetic of the C++ Frame, so a change to
        // the header has to be made in both.
        Lua().DoString(R"(
            Client = Corvane.Network.SocketClient.AutoReconnectTcpClient
            Status = Client.Status
            events = {}
            -- A callback that writes "<tag> <value>" (or just the tag) into events.
            function record(tag)
                return function(self, value)
                    events[#events + 1] = value == nil and tag or (tag .. " " .. tostring(value))
                end
            end
            function recorder()
                return {OnStatusChanged = record("status"), OnRecvPackage = record("recv")}
            end
            -- How a game frames what it sends.
            function frame(payload)
                local n = #payload
                local b0 = n // 8388608; n = n % 8388608
                local b1 = n // 32768; n = n % 32768
                return string.char(b0, b1, n // 128, n % 128) .. payload
            end
        )", "network helpers");
    }

    void TearDown() override
    {
        // Skips the shutdown when the manager is no longer initialized, for instance after a test
        // that shut it down itself.
        if (Corvane::Common::HostServiceManager::Initialized())
            Corvane::Common::HostServiceManager::Shutdown();
    }

    std::vector<std::string> Events() const { return Strings("events"); }

    bool HasEvent(const std::string& event) const
    {
        // Compares whole lines, tag and value together: "recv" does not match "recv hello".
        for (const std::string& line : Events()) {
            if (line == event)
                return true;
        }
        return false;
    }

    // Real-time frames until the event has been recorded.
    bool StepUntilEvent(const std::string& event, std::chrono::milliseconds limit = std::chrono::seconds(2)) const
    {
        // An event recorded before the call counts too, since the whole table is searched. To wait
        // for a repeat of the same line, a test has to clear `events` or count its entries.
        return StepUntil([&] { return HasEvent(event); }, limit);
    }

    static std::int64_t Stat(Corvane::Common::StatService::StatName name)
    {
        return Corvane::Common::StatService::Get()->Value(name);
    }

    // Keeps the host alive for the test. This reference is dropped with the fixture, after
    // TearDown has shut the services down.
    std::shared_ptr<Corvane::LuaVM> m_host;
};

} // namespace CorvaneTest
