// The game-server connection: one framed TCP connection with a four-value status, bounded retries with a game-time
// time-out per attempt, byte counts in the statistics, and every status change and payload reported to Lua.
#pragma once

#include "network/package_frame.h"

#include "lua_interop/handle.h"
#include "lua_interop/stack.h"

#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace Corvane::Network::SocketClient {

// Main thread only: every continuation runs in the frame's pump (engine::SocketIo). The handlers own a share of the
// client, so one destroyed with operations pending lives until they have ended.
class AutoReconnectTcpClient : public std::enable_shared_from_this<AutoReconnectTcpClient> {
public:
    enum class Status : int { NONE = 0, CONNECTED = 1, DISCONNECTED = 2, RECONNECT = 3 };

    struct ConnectionContext {
        std::optional<std::string> Host;
        int Port = 0;
    };

    static constexpr float CONNECTING_TIMEOUT_DURATION = 2.0f;
    static constexpr int TOTAL_RETRY_TIME = 5;

    // Keeps the table (the first argument of every callback) and its "OnStatusChanged", "OnRecvPackage" and
    // "OnUpdate"; a function the table lacks is never called. Registers with the network service, when there is one.
    static std::shared_ptr<AutoReconnectTcpClient> Create(interop::Table luaCallback);

    AutoReconnectTcpClient(const AutoReconnectTcpClient&) = delete;
    AutoReconnectTcpClient& operator=(const AutoReconnectTcpClient&) = delete;
    ~AutoReconnectTcpClient();

    // Stores the target, resets the retry counter and starts an attempt. An attempt or connection already there is
    // given up quietly first: at most one attempt is ever in flight, and a superseded one's outcome is ignored.
    void Connect(std::string host, int port);
    // Queues the bytes unchanged; they go out after earlier sends, one write at a time. Counted in TCP_SENT at once.
    // A failure (also a send while not connected) logs "Socket write exception : {0}" and sets DISCONNECTED.
    void Send(std::vector<std::uint8_t> buffer);
    // Closes the connection and leaves the network service. Pending operations still end, and report, as failures.
    void Destroy();

    Status GetTcpStatus() const { return m_tcpStatus; }
    // The status machine: the same value does nothing; DISCONNECTED during RECONNECT is a failed attempt (retried up
    // to TOTAL_RETRY_TIME times without a report); else the value is stored and reported, then DISCONNECTED closes
    // the socket and CONNECTED starts reading.
    void SetTcpStatus(Status value);
    const interop::Function& UpdateCallback() const { return m_updateCallback; }
    const ConnectionContext& GetConnectionContext() const { return m_connectionContext; }
    bool IsDestroyed() const { return m_destroyed; }

    // The network service's per-frame call: "OnUpdate" while the status is not NONE, then the attempt's time-out on
    // scaled game time.
    void Update(float deltaTime);

private:
    explicit AutoReconnectTcpClient(interop::Table luaCallback);

    void DoConnect();
    void OnConnected(std::uint64_t attempt, std::error_code error);
    // Resolution and connection of the current attempt are given up; its handler then reports the failure.
    void AbortAttempt();
    // A fresh socket and a new generation: the handlers of everything before are ignored.
    void Supersede();
    void CloseSocket();
    bool SocketConnected() const { return m_socket && m_socket->is_open() && m_socketConnected; }

    void DoReceive();
    void ReadMore(std::uint64_t generation);
    void OnRead(std::uint64_t generation, std::error_code error, std::size_t count);
    void Deliver(std::string_view payload);

    void WriteFront();
    void OnWritten(std::uint64_t generation, std::error_code error);
    void FailWrite(const std::string& reason);

    void ReportStatus(Status value);

    std::unique_ptr<asio::ip::tcp::socket> m_socket;
    bool m_socketConnected = false;
    asio::ip::tcp::resolver m_resolver;
    ConnectionContext m_connectionContext;
    Status m_tcpStatus = Status::NONE;
    float m_statusTimeLast = 0.0f;
    int m_reconnectTime = 0;
    interop::Table m_callback;
    interop::Function m_statusChangedCallback;
    interop::Function m_receivePackageCallback;
    interop::Function m_updateCallback;
    ReceiveBuffer m_receiveBuffer;
    // What a handler was started for: an attempt or connection that is no longer the current one is ignored.
    std::uint64_t m_generation = 0;
    bool m_attemptPending = false;
    bool m_reading = false;
    std::deque<std::vector<std::uint8_t>> m_sendQueue;
    bool m_writing = false;
    bool m_destroyed = false;
};

} // namespace Corvane::Network::SocketClient
