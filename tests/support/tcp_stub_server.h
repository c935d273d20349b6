// A scripted game-server stub on 127.0.0.1 at a port the system chooses, running on its own thread: it accepts
// connections, records what each sends, writes what the test gives it (in pieces if asked), echoes when told to, and
// closes connections on request. Also ports where nothing listens and listeners that never complete a connect.
#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace CorvaneTest {

using namespace std::chrono_literals;

class TcpStubServer {
public:
    // Echo: every byte received is written back on the same connection.
    explicit TcpStubServer(bool echo = false);
    ~TcpStubServer();
    TcpStubServer(const TcpStubServer&) = delete;
    TcpStubServer& operator=(const TcpStubServer&) = delete;

    int Port() const { return m_port; }

    // Waits, at most `timeout` of real time, until `count` connections have been accepted.
    bool WaitForConnections(int count, std::chrono::milliseconds timeout = 2s) const;
    int Connections() const;
    // Waits until the connection (by accept order, from 0) has sent at least `bytes` bytes in all.
    bool WaitForReceived(int connection, std::size_t bytes, std::chrono::milliseconds timeout = 2s) const;
    std::string Received(int connection) const;
    // Waits until the peer of the connection has closed its side.
    bool WaitForPeerClosed(int connection, std::chrono::milliseconds timeout = 2s) const;

    // Writes the bytes to the connection, in order after earlier writes.
    void Send(int connection, std::string bytes);
    // Closes the connection from this side.
    void Close(int connection);

private:
    struct Connection;

    void Accept();
    void Read(const std::shared_ptr<Connection>& connection);
    void Queue(const std::shared_ptr<Connection>& target, std::string bytes);
    void WriteFront(const std::shared_ptr<Connection>& target);
    template <class Predicate>
    bool WaitFor(std::chrono::milliseconds timeout, Predicate predicate) const;
    std::shared_ptr<Connection> At(int connection) const;

    bool m_echo;
    asio::io_context m_context;
    asio::ip::tcp::acceptor m_acceptor;
    int m_port = 0;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<std::shared_ptr<Connection>> m_connections;
    std::thread m_thread;
};

// A port of 127.0.0.1 that nothing listens on: connecting is refused.
int RefusedPort();

// A listener whose accept queue is full and never drained: a further connect to its port stays pending until it is
// given up.
class StalledListener {
public:
    StalledListener();
    int Port() const { return m_port; }

private:
    asio::io_context m_context;
    asio::ip::tcp::acceptor m_acceptor;
    asio::ip::tcp::socket m_filler;
    int m_port = 0;
};

} // namespace CorvaneTest
