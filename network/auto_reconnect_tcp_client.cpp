// The reconnecting client: attempts and their generations, the status machine, the receive loop that cuts frames,
// and the send queue.
#include "network/auto_reconnect_tcp_client.h"

#include "network/network_service.h"

#include "core/host_service_manager.h"
#include "core/stat_service.h"

#include "engine_lua/lua_call_failure.h"

#include "engine/application.h"
#include "engine/log.h"
#include "engine/net/socket_io.h"

#include <asio/connect.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include <fmt/format.h>

namespace Corvane::Network::SocketClient {

using asio::ip::tcp;
using Common::StatService;

namespace {

// Keeps one TCP connection alive across retries and moves framed bytes between the socket and Lua.
// Connect starts an attempt whose outcome reaches OnConnected, and SetTcpStatus then retries,
// reports, closes or starts the read loop. Reads are cut into payloads for the Lua callback, while
// sends wait in a queue with one write in progress. Asynchronous handlers carry the generation
// they were started under, and one that no longer matches m_generation changes nothing. Lua
// callbacks can re-enter the client, so code that runs after one checks the generation or status
// again.
void Count(StatService::StatName name, std::size_t bytes)
{
    if (StatService* stats = StatService::Get())
        stats->Increase(name, static_cast<std::int64_t>(bytes));
}

} // namespace

std::shared_ptr<AutoReconnectTcpClient> AutoReconnectTcpClient::Create(interop::Table luaCallback)
{
    // The constructor is private, which rules out make_shared. Registration waits until a
    // shared_ptr owns the client, since shared_from_this works only from then on.
    std::shared_ptr<AutoReconnectTcpClient> client(new AutoReconnectTcpClient(std::move(luaCallback)));
    if (NetworkService* service = NetworkService::Get())
        service->RegisterTcpClient(client);
    return client;
}

AutoReconnectTcpClient::AutoReconnectTcpClient(interop::Table luaCallback)
    : m_resolver(engine::SocketIo::Context()), m_callback(std::move(luaCallback))
{
    if (m_callback) {
        m_statusChangedCallback = m_callback.Get<interop::Function>("OnStatusChanged");
        m_receivePackageCallback = m_callback.Get<interop::Function>("OnRecvPackage");
        m_updateCallback = m_callback.Get<interop::Function>("OnUpdate");
    }
}

AutoReconnectTcpClient::~AutoReconnectTcpClient() = default;

void AutoReconnectTcpClient::Connect(std::string host, int port)
{
    // Kept as a member because retries read the target from here again. With the counter at 0, a
    // Connect allows six attempts in all.
    m_connectionContext = ConnectionContext{std::move(host), port};
    m_reconnectTime = 0;
    Supersede();
    DoConnect();
}

void AutoReconnectTcpClient::Supersede()
{
    // Raised first, so handlers of the old socket find themselves outdated. Those handlers return
    // before touching the flags, which is why the pending, reading and writing flags are cleared
    // here by hand; otherwise the new connection could never start its own read or write.
    ++m_generation;
    m_resolver.cancel();
    CloseSocket();
    m_attemptPending = false;
    m_reading = false;
    m_writing = false;
    for (std::size_t i = 0; i < m_sendQueue.size(); ++i)
        engine::Log::Warning("Socket write exception : the connection was replaced before the bytes were sent");
    m_sendQueue.clear();
}

void AutoReconnectTcpClient::DoConnect()
{
    // On a retry the status is already RECONNECT, so the next call returns at once and Lua hears
    // nothing. On a first attempt it reports, and the callback can call Connect.
    const std::uint64_t before = m_generation;
    SetTcpStatus(Status::RECONNECT);
    // OnStatusChanged may have started an attempt of its own meanwhile; that one stands.
    if (m_generation != before || m_attemptPending)
        return;
    // A failed attempt has closed its socket, so a retry gets a new one and a new generation.
    if (!m_destroyed && !(m_socket && m_socket->is_open())) {
        m_socket = std::make_unique<tcp::socket>(engine::SocketIo::Context());
        m_socketConnected = false;
        ++m_generation;
    }
    const std::string host = m_connectionContext.Host.value_or("");
    const int port = m_connectionContext.Port;
    engine::Log::Warning(fmt::format("Start async connect to server : {0}:{1}", host, port));
    m_attemptPending = true;
    const std::uint64_t attempt = m_generation;
    auto self = shared_from_this();
    // Early failures are posted, not called directly. A direct call would recurse through
    // OnConnected, SetTcpStatus and DoConnect for every retry, and would report the outcome before
    // Connect had returned.
    const auto fail = [self, attempt](std::error_code error) {
        asio::post(engine::SocketIo::Context(), [self, attempt, error] { self->OnConnected(attempt, error); });
    };
    // A destroyed client keeps its closed socket: the attempt fails at once.
    if (m_destroyed || !m_socket) {
        fail(asio::error::bad_descriptor);
        return;
    }
    std::error_code error;
    // Checked before the cast to unsigned short further down, which would turn 70000 into 4464.
    // Each later step runs only while error is still clear.
    if (port < 0 || port > 65535)
        error = asio::error::invalid_argument;
    if (!error)
        m_socket->open(tcp::v4(), error);
    if (!error)
        m_socket->set_option(tcp::no_delay(true), error);
    if (error) {
        fail(error);
        return;
    }
    // The variadic tail lets one handler serve both connect forms: the socket's own passes just
    // the error, the one over resolved endpoints adds the endpoint reached.
    const auto connected = [self, attempt](std::error_code result, auto&&...) { self->OnConnected(attempt, result); };
    std::error_code notAnAddress;
    // A dotted address is used directly and skips name resolution.
    const asio::ip::address_v4 address = asio::ip::make_address_v4(host, notAnAddress);
    if (!notAnAddress) {
        m_socket->async_connect(tcp::endpoint(address, static_cast<unsigned short>(port)), connected);
        return;
    }
    // IPv4 names only.
    m_resolver.async_resolve(tcp::v4(), host, std::to_string(port),
                             [self, attempt, connected](std::error_code result, tcp::resolver::results_type found) {
                                 // Cancelling the resolver can't recall a result that is already
                                 // queued, so a success may arrive late. By then m_socket may
                                 // belong to a newer attempt and must not be connected from here.
                                 if (result || attempt != self->m_generation || !self->m_socket) {
                                     self->OnConnected(attempt, result ? result : asio::error::operation_aborted);
                                     return;
                                 }
                                 asio::async_connect(*self->m_socket, found, connected);
                             });
}

void AutoReconnectTcpClient::OnConnected(std::uint64_t attempt, std::error_code error)
{
    // An attempt given up by a newer Connect ends without a word.
    if (attempt != m_generation || !m_attemptPending)
        return;
    // Cleared before the status change: SetTcpStatus would otherwise take this failure for a
    // request to give up a running attempt, and would return without retrying.
    m_attemptPending = false;
    if (error) {
        engine::Log::Info(fmt::format("Connection fail with exception : {0}", error.message()));
        CloseSocket();
    } else {
        // A time-out can close the socket after the connect succeeded but before this handler ran.
        // The attempt then counts as failed despite the clear error.
        m_socketConnected = m_socket && m_socket->is_open();
    }
    SetTcpStatus(SocketConnected() ? Status::CONNECTED : Status::DISCONNECTED);
}

void AutoReconnectTcpClient::AbortAttempt()
{
    m_resolver.cancel();
    CloseSocket();
}

void AutoReconnectTcpClient::CloseSocket()
{
    if (m_socket) {
        std::error_code ignored;
        m_socket->close(ignored);
    }
    m_socketConnected = false;
}

void AutoReconnectTcpClient::SetTcpStatus(Status value)
{
    if (value == m_tcpStatus)
        return;
    // Reset ahead of the retry branch, so each retry gets its full time-out although the status
    // doesn't change.
    m_statusTimeLast = 0.0f;
    if (value == Status::DISCONNECTED && m_tcpStatus == Status::RECONNECT) {
        // One attempt at a time: a pending one is given up, and its own failure is the one that counts.
        if (m_attemptPending) {
            AbortAttempt();
            return;
        }
        // Failures one to five raise the counter to 1 to 5 and start another attempt. The sixth
        // makes it 6, falls through, and DISCONNECTED is stored and reported.
        if (++m_reconnectTime <= TOTAL_RETRY_TIME) {
            DoConnect();
            return;
        }
    }
    m_tcpStatus = value;
    const std::uint64_t generation = m_generation;
    ReportStatus(value);
    // The callback may have moved the client on (a new Connect, another status); then this change is done.
    if (generation != m_generation || m_tcpStatus != value)
        return;
    if (value == Status::DISCONNECTED) {
        if (SocketConnected())
            CloseSocket();
    } else if (value == Status::CONNECTED) {
        DoReceive();
    }
}

void AutoReconnectTcpClient::ReportStatus(Status value)
{
    if (!Common::HostServiceManager::Initialized() || !m_statusChangedCallback || !m_statusChangedCallback.IsAlive())
        return;
    CallLuaLogged([&] { m_statusChangedCallback.Call(m_callback, value); });
}

void AutoReconnectTcpClient::Update(float deltaTime)
{
    if (m_tcpStatus == Status::NONE)
        return;
    if (m_updateCallback && m_updateCallback.IsAlive())
        CallLuaLogged([&] { m_updateCallback.Call(m_callback); });
    m_statusTimeLast += deltaTime;
    // The comparison is strict: with steps of 0.5 the attempt is aborted on the fifth update, at
    // 2.5, not at 2.0. The status stays RECONNECT until the aborted handler reports its failure.
    if (m_statusTimeLast > CONNECTING_TIMEOUT_DURATION && m_tcpStatus == Status::RECONNECT)
        AbortAttempt();
}

void AutoReconnectTcpClient::DoReceive()
{
    // One loop per connection: a second start while one reads would share its buffer.
    if (m_reading)
        return;
    m_receiveBuffer.Reset();
    ReadMore(m_generation);
}

void AutoReconnectTcpClient::ReadMore(std::uint64_t generation)
{
    // The loop ends here without a status change when the connection is gone or the application
    // has stopped playing.
    if (!SocketConnected() || !engine::Application::IsPlaying()) {
        m_reading = false;
        return;
    }
    m_reading = true;
    auto self = shared_from_this();
    const std::span<std::uint8_t> space = m_receiveBuffer.FreeSpace();
    m_socket->async_read_some(asio::buffer(space.data(), space.size()),
                              [self, generation](std::error_code error, std::size_t count) {
                                  self->OnRead(generation, error, count);
                              });
}

void AutoReconnectTcpClient::OnRead(std::uint64_t generation, std::error_code error, std::size_t count)
{
    if (generation != m_generation)
        return;
    // Cleared before anything can call Lua, so a connection made inside a callback can start its
    // own loop.
    m_reading = false;
    if (error || count == 0) {
        SetTcpStatus(Status::DISCONNECTED);
        return;
    }
    Count(StatService::StatName::TCP_RECEIVED, count);
    m_receiveBuffer.Commit(count);
    const ReceiveBuffer::CutResult cut = m_receiveBuffer.Cut([&](std::string_view payload) {
        Deliver(payload);
        // A callback that destroyed, closed or replaced the connection ends the delivery.
        return generation == m_generation && SocketConnected();
    });
    if (cut == ReceiveBuffer::CutResult::Oversized) {
        engine::Log::Warning(fmt::format(
            "Package length {0} exceeds the receive buffer of {1} bytes; the connection is closed.",
            m_receiveBuffer.FirstLength(), ReceiveBuffer::CAPACITY));
        SetTcpStatus(Status::DISCONNECTED);
        // SetTcpStatus does nothing if the status was already DISCONNECTED, so the socket is
        // closed here as well. The generation check spares a connection that the status callback
        // has just opened.
        if (generation == m_generation)
            CloseSocket();
        return;
    }
    if (generation == m_generation)
        ReadMore(generation);
}

void AutoReconnectTcpClient::Deliver(std::string_view payload)
{
    if (m_receivePackageCallback && m_receivePackageCallback.IsAlive())
        CallLuaLogged([&] { m_receivePackageCallback.Call(m_callback, payload); });
}

void AutoReconnectTcpClient::Send(std::vector<std::uint8_t> buffer)
{
    Count(StatService::StatName::TCP_SENT, buffer.size());
    // Appending to a deque leaves its existing elements in place, so the front buffer stays valid
    // for a write in progress.
    m_sendQueue.push_back(std::move(buffer));
    if (!m_writing)
        WriteFront();
}

void AutoReconnectTcpClient::WriteFront()
{
    if (m_sendQueue.empty())
        return;
    // Also set when not connected, so further sends queue up behind the posted failure and fail
    // together with it.
    m_writing = true;
    const std::uint64_t generation = m_generation;
    auto self = shared_from_this();
    if (!SocketConnected()) {
        // Reported from the pump like any write failure, never inside the caller's Send.
        asio::post(engine::SocketIo::Context(),
                   [self, generation] { self->OnWritten(generation, asio::error::not_connected); });
        return;
    }
    asio::async_write(*m_socket, asio::buffer(m_sendQueue.front()),
                      [self, generation](std::error_code error, std::size_t) { self->OnWritten(generation, error); });
}

void AutoReconnectTcpClient::OnWritten(std::uint64_t generation, std::error_code error)
{
    if (generation != m_generation)
        return;
    m_writing = false;
    if (error) {
        FailWrite(error.message());
        return;
    }
    m_sendQueue.pop_front();
    WriteFront();
}

void AutoReconnectTcpClient::FailWrite(const std::string& reason)
{
    // The buffer that failed and every one queued behind it.
    for (std::size_t i = 0; i < m_sendQueue.size(); ++i)
        engine::Log::Warning(fmt::format("Socket write exception : {0}", reason));
    // Emptied before the status change, so bytes that the status callback sends on a new
    // connection are kept.
    m_sendQueue.clear();
    SetTcpStatus(Status::DISCONNECTED);
}

void AutoReconnectTcpClient::Destroy()
{
    // Set first, so retries can't open a new socket. The generation stays the same, so pending
    // handlers still count: a client destroyed during RECONNECT runs through its remaining
    // retries, each failing at once, and then reports DISCONNECTED.
    m_destroyed = true;
    m_resolver.cancel();
    CloseSocket();
    if (NetworkService* service = NetworkService::Get())
        service->UnregisterTcpClient(this);
}

} // namespace Corvane::Network::SocketClient
