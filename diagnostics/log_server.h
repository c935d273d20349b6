// The log server: a UDP socket and a thread of its own answering each allowed request with the content the owner
// chooses for its command.
#pragma once

#include "diagnostics/log_server_options.h"
#include "diagnostics/udp_socket.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace Corvane::DebugUtil {

// The reply: one datagram of 4 bytes, the content's length in bytes as a signed 32-bit little-endian number; then,
// while more than 512 bytes are left, the next 512; then one datagram with the rest (empty when there is no content).
// A sender outside the allow-list gets no reply at all.
class LogServer {
public:
    static constexpr std::size_t CHUNK = 512;

    // The content for a request's text, called on the server's thread; a failure answers empty content.
    using Content = std::function<std::string(std::string_view command)>;

    // Opens the socket here, so a port that cannot be had throws std::system_error to the caller, then starts the
    // thread.
    LogServer(const LogServerOptions& options, Content content);
    // Stop.
    ~LogServer();
    LogServer(const LogServer&) = delete;
    LogServer& operator=(const LogServer&) = delete;

    std::uint16_t Port() const { return m_port; }

    // Ends the wait in progress, or the reply being sent, and joins the thread.
    void Stop();

private:
    void LogServerThread();
    void Reply(const UdpDatagram& request);

    UdpSocket m_socket;
    std::uint16_t m_port;
    SenderAllowList m_allowed;
    Content m_content;
    std::thread m_netStreamThread;
};

} // namespace Corvane::DebugUtil
