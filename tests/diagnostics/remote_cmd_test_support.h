// The remote command suites' fixture: a development build whose settings name a loopback stub server, the registry
// with the Lua host on the test program, and the protocol's messages written out by hand.
#pragma once

#include "tests/lua/lua_test_support.h"
#include "tests/support/real_time_frames.h"
#include "tests/support/tcp_stub_server.h"

#include "diagnostics/remote_cmd_client.h"

#include "core/ini_read.h"

#include "engine/application.h"
#include "engine/device_info.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace CorvaneTest {

// The two length bytes, low byte first.
inline std::string Length16(std::size_t length)
{
    return std::string{static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF)};
}

inline std::string Request(std::string_view json) { return Length16(json.size()) + std::string(json); }
inline std::string Hello(std::string_view id) { return "\x01" + Length16(id.size()) + std::string(id); }
inline std::string Reply(std::string_view text) { return "\x02" + Length16(text.size()) + std::string(text); }

inline constexpr std::string_view STOPPED = "Remote CMD client stopped : ";
inline constexpr std::string_view IDENTIFIER = "Test Phone - Stub 1";

class RemoteCmdTest : public LuaHostTest {
protected:
    void SetUp() override
    {
        using Corvane::Common::HostServiceManager;
        engine::Application::SetIsDevelopmentBuild(true);
        engine::DeviceInfo::Current().deviceName = "Test Phone";
        engine::DeviceInfo::Current().deviceModel = "Stub 1";
        Settings("RemoteCmdHost = 127.0.0.1\nRemoteCmdPort = " + std::to_string(server.Port()) + "\n");
        engine::Catalog::Open(folders.shipped.Path().string());
        HostServiceManager::Initialize();
        HostServiceManager::Register(std::make_shared<Corvane::Common::StatService>());
        HostServiceManager::Register(std::make_shared<Corvane::Asset::AssetService>());
        if (RegistersLuaHost())
            HostServiceManager::Register(std::make_shared<Corvane::LuaVM>(&Corvane::RegisterHostTypes));
        log.Clear();
    }

    void TearDown() override
    {
        if (Corvane::Common::HostServiceManager::Initialized())
            Corvane::Common::HostServiceManager::Shutdown();
    }

    virtual bool RegistersLuaHost() const { return true; }

    static void Settings(const std::string& debugLines)
    {
        Corvane::Common::IniRead::SetSystemSetting(Corvane::Common::IniRead::ParseText("[DEBUG]\n" + debugLines));
    }

    // Real-time frames until the connection (by accept order) has sent at least that many bytes.
    bool StepUntilReceived(int connection, std::size_t bytes) const
    {
        return StepUntil([&] { return server.Received(connection).size() >= bytes; });
    }

    // Runs the start (or whatever `start` does) and waits for connection number `connection` to send its hello.
    template <class Start>
    void ConnectAs(int connection, Start&& start)
    {
        start();
        ASSERT_TRUE(StepUntilReceived(connection, Hello(IDENTIFIER).size()));
        ASSERT_EQ(server.Received(connection), Hello(IDENTIFIER));
    }
    void Connect(int connection = 0) { ConnectAs(connection, &RemoteCmdClient::Start); }

    // What the connection sent after its hello.
    std::string AfterHello(int connection) const
    {
        return server.Received(connection).substr(Hello(IDENTIFIER).size());
    }

    // The request sent, then frames until its reply has arrived in full; gives what was sent after the hello.
    std::string Ask(int connection, std::string_view json, std::string_view expectedReply)
    {
        const std::size_t before = server.Received(connection).size();
        server.Send(connection, Request(json));
        StepUntilReceived(connection, before + Reply(expectedReply).size());
        return server.Received(connection).substr(before);
    }

    // The warnings that ended a client, without their prefix.
    std::vector<std::string> StopReasons() const
    {
        std::vector<std::string> reasons;
        for (const std::string& message : log.Messages(engine::LogType::Warning)) {
            if (message.starts_with(STOPPED))
                reasons.push_back(message.substr(STOPPED.size()));
        }
        return reasons;
    }

    // Frames until a client has stopped with a warning, or the limit.
    bool StepUntilStopped(std::size_t count = 1) const
    {
        return StepUntil([&] { return StopReasons().size() >= count; });
    }

    TcpStubServer server;
};

} // namespace CorvaneTest
