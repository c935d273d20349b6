// The game-server stub: an asio context on its own thread; the test's calls are posted to it.
#include "tests/support/tcp_stub_server.h"

#include <asio/connect.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include <array>
#include <deque>

namespace CorvaneTest {

using asio::ip::tcp;

// Runs a small TCP server on one background thread and lets the test thread look at it. Accept and
// read handlers start themselves again, record what happened under m_lock and notify m_changed, on
// which the waiting calls block. Sends and closes are posted to the asio context, so sockets and
// write queues are worked on from the server thread and need no lock. A connection's index is its
// accept order. Entries are not removed, so an index stays valid after a close.
struct TcpStubServer::Connection {
    explicit Connection(tcp::socket s) : socket(std::move(s)) {}

    tcp::socket socket;
    // One read is outstanding at a time, so each read can reuse this buffer.
    std::array<char, 16384> buffer{};
    std::string received;     // guarded by the server's lock
    bool peerClosed = false;  // guarded by the server's lock
    std::deque<std::string> outgoing; // the server thread's alone
};

TcpStubServer::TcpStubServer(bool echo)
    : m_echo(echo), m_acceptor(m_context, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0))
{
    // The endpoint asked for port 0; the number the system picked can be read once the acceptor is
    // bound.
    m_port = m_acceptor.local_endpoint().port();
    // Queued before the thread starts, because run() returns at once when the context has no work.
    Accept();
    m_thread = std::thread([this] { m_context.run(); });
}

TcpStubServer::~TcpStubServer()
{
    // The pending accept would keep run() going, so the context is stopped first. The join must
    // come before the members are destroyed, since handlers use them through `this`.
    m_context.stop();
    m_thread.join();
}

void TcpStubServer::Accept()
{
    m_acceptor.async_accept([this](std::error_code error, tcp::socket socket) {
        if (error)
            return;
        // Turns off Nagle's algorithm, so small writes go out without waiting to be merged with
        // later ones.
        socket.set_option(tcp::no_delay(true));
        auto connection = std::make_shared<Connection>(std::move(socket));
        {
            std::lock_guard lock(m_lock);
            m_connections.push_back(connection);
        }
        m_changed.notify_all();
        // Reading starts after the connection is in the list, so its index exists before its first
        // bytes are recorded.
        Read(connection);
        Accept();
    });
}

void TcpStubServer::Read(const std::shared_ptr<Connection>& connection)
{
    // The handler holds the shared pointer, which keeps socket and buffer alive while the read is
    // pending.
    connection->socket.async_read_some(asio::buffer(connection->buffer),
                                       [this, connection](std::error_code error, std::size_t count) {
        {
            std::lock_guard lock(m_lock);
            // Any read error, end of stream included, counts as closed and ends the read loop;
            // bytes received earlier stay readable.
            if (error)
                connection->peerClosed = true;
            else
                connection->received.append(connection->buffer.data(), count);
        }
        m_changed.notify_all();
        if (error)
            return;
        // The bytes are copied out before the next read overwrites the buffer. This already runs
        // on the server thread, so Queue is called without a post.
        if (m_echo)
            Queue(connection, std::string(connection->buffer.data(), count));
        Read(connection);
    });
}

// The predicate runs with m_lock held, also once before the first wait, so a condition already met
// returns immediately. It must not call At() or another method that takes the lock, as the mutex
// is not recursive. On a time-out the result is the predicate's last value.
template <class Predicate>
bool TcpStubServer::WaitFor(std::chrono::milliseconds timeout, Predicate predicate) const
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, timeout, predicate);
}

bool TcpStubServer::WaitForConnections(int count, std::chrono::milliseconds timeout) const
{
    return WaitFor(timeout, [&] { return static_cast<int>(m_connections.size()) >= count; });
}

int TcpStubServer::Connections() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_connections.size());
}

bool TcpStubServer::WaitForReceived(int connection, std::size_t bytes, std::chrono::milliseconds timeout) const
{
    return WaitFor(timeout, [&] {
        return connection < static_cast<int>(m_connections.size()) &&
               m_connections[static_cast<std::size_t>(connection)]->received.size() >= bytes;
    });
}

std::string TcpStubServer::Received(int connection) const
{
    // At() takes and releases the lock itself, so it is called before the lock below; the text is
    // then copied under that lock. An unknown index gives an empty string.
    const std::shared_ptr<Connection> found = At(connection);
    std::lock_guard lock(m_lock);
    return found ? found->received : std::string();
}

bool TcpStubServer::WaitForPeerClosed(int connection, std::chrono::milliseconds timeout) const
{
    return WaitFor(timeout, [&] {
        return connection < static_cast<int>(m_connections.size()) &&
               m_connections[static_cast<std::size_t>(connection)]->peerClosed;
    });
}

std::shared_ptr<TcpStubServer::Connection> TcpStubServer::At(int connection) const
{
    std::lock_guard lock(m_lock);
    if (connection < 0 || connection >= static_cast<int>(m_connections.size()))
        return nullptr;
    return m_connections[static_cast<std::size_t>(connection)];
}

void TcpStubServer::Send(int connection, std::string bytes)
{
    std::shared_ptr<Connection> target = At(connection);
    if (target)
        asio::post(m_context, [this, target, bytes = std::move(bytes)]() mutable { Queue(target, std::move(bytes)); });
}

// On the server thread: one write at a time, in order.
void TcpStubServer::Queue(const std::shared_ptr<Connection>& target, std::string bytes)
{
    // A non-empty queue means a write is under way, and its handler goes on to the next entry.
    // With "a" and then "b" queued, "a" starts the write and "b" waits until "a" is popped.
    const bool idle = target->outgoing.empty();
    target->outgoing.push_back(std::move(bytes));
    if (idle)
        WriteFront(target);
}

void TcpStubServer::WriteFront(const std::shared_ptr<Connection>& target)
{
    // The write reads straight from the front string, so that entry stays queued until the handler
    // runs. Appending to a deque does not move its existing elements.
    asio::async_write(target->socket, asio::buffer(target->outgoing.front()),
                      [this, target](std::error_code error, std::size_t) {
                          target->outgoing.pop_front();
                          if (!error && !target->outgoing.empty())
                              WriteFront(target);
                      });
}

void TcpStubServer::Close(int connection)
{
    std::shared_ptr<Connection> target = At(connection);
    if (!target)
        return;
    // Runs after sends posted earlier have been queued, but does not wait for them to be written.
    // The error_code overloads keep an already broken connection from throwing on the server
    // thread.
    asio::post(m_context, [target] {
        std::error_code ignored;
        target->socket.shutdown(tcp::socket::shutdown_both, ignored);
        target->socket.close(ignored);
    });
}

// Binds a port the system finds free, then closes the acceptor on return, so the number is left
// without a listener.
int RefusedPort()
{
    asio::io_context context;
    tcp::acceptor acceptor(context, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

StalledListener::StalledListener() : m_acceptor(m_context), m_filler(m_context)
{
    const tcp::endpoint local(asio::ip::make_address_v4("127.0.0.1"), 0);
    m_acceptor.open(local.protocol());
    m_acceptor.bind(local);
    // A backlog of 0 holds one connection; the filler takes it and nobody accepts, so later SYNs are dropped.
    m_acceptor.listen(0);
    m_port = m_acceptor.local_endpoint().port();
    // A blocking connect completes in the system's backlog without an accept, so the queue is
    // taken before the constructor returns and the context need not run.
    m_filler.connect(m_acceptor.local_endpoint());
}

} // namespace CorvaneTest
