// A UDP socket on every local address whose waits another thread can end: each wait polls the socket beside a
// wake pipe.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Corvane::DebugUtil {

struct UdpDatagram {
    std::string bytes;
    sockaddr_storage from{};
    socklen_t fromLength = 0;

    const sockaddr& Sender() const { return reinterpret_cast<const sockaddr&>(from); }
};

// One thread waits on it at a time; Cancel may come from any thread.
class UdpSocket {
public:
    // Bound to the port (0: one the system picks) on the IPv6 and IPv4 wildcard addresses together, or on the IPv4
    // one alone where the system has no IPv6. Throws std::system_error.
    explicit UdpSocket(std::uint16_t port);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    std::uint16_t LocalPort() const;

    // The next datagram (the first 65,536 bytes of it) and its sender; nullopt once cancelled. Throws
    // std::system_error when the socket fails.
    std::optional<UdpDatagram> Receive();

    enum class SendOutcome { Sent, Failed, Cancelled };
    // Sends one datagram to the sender of `request`, waiting while the socket's send buffer is full. Failed: the
    // system refused it (the peer unreachable, for one).
    SendOutcome SendTo(std::string_view bytes, const UdpDatagram& request);

    // Ends the wait in progress and every later one.
    void Cancel();

private:
    // True when the socket is ready for `events`, false once cancelled.
    bool Wait(short events);

    int m_fd = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
};

} // namespace Corvane::DebugUtil
