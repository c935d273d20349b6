// The log server's socket on POSIX: non-blocking, every wait a poll of the socket and the wake pipe.
#include "diagnostics/udp_socket.h"

#include <netinet/in.h>
#include <poll.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace Corvane::DebugUtil {

namespace {

// Receives and answers datagrams on a non-blocking socket whose waits another thread can end.
// Receive waits before each read, while SendTo tries first and waits only when the send buffer is
// full; both use Wait, which polls the socket together with the read end of a pipe. Cancel writes
// to that pipe, and cancellation lasts for the life of the object. Lasting errors in opening,
// waiting and receiving are thrown, whereas a refused send comes back as an outcome.
constexpr std::size_t RECEIVE_LIMIT = 65536;

[[noreturn]] void ThrowErrno(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// A bound socket of the family, or -1 with errno set.
int BoundSocket(int family, std::uint16_t port)
{
    const int fd = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int result = 0;
    if (family == AF_INET6) {
        // With IPV6_V6ONLY off, the one IPv6 socket also takes IPv4 senders, which then appear as
        // ::ffff:a.b.c.d. The option has to be set before bind.
        const int v6Only = 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6Only, sizeof v6Only);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(port);
        result = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(port);
        result = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    if (result < 0) {
        // close may overwrite errno, which the constructor reads to choose between trying IPv4 and
        // throwing.
        const int cause = errno;
        ::close(fd);
        errno = cause;
        return -1;
    }
    return fd;
}

bool Transient(int error)
{
    // ECONNREFUSED: a port-unreachable answer to an earlier reply, reported on the next call.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNREFUSED;
}

} // namespace

UdpSocket::UdpSocket(std::uint16_t port)
{
    m_fd = BoundSocket(AF_INET6, port);
    // A port in use or not ours to take is so for IPv4 as well; anything else means no IPv6 here.
    if (m_fd < 0 && errno != EADDRINUSE && errno != EACCES)
        m_fd = BoundSocket(AF_INET, port);
    if (m_fd < 0)
        ThrowErrno("cannot open the UDP port");
    int wake[2];
    if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) < 0) {
        // The destructor does not run when a constructor throws, so the socket is closed here,
        // after errno is saved.
        const int cause = errno;
        ::close(m_fd);
        throw std::system_error(cause, std::generic_category(), "cannot make the wake pipe");
    }
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
}

UdpSocket::~UdpSocket()
{
    ::close(m_fd);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

std::uint16_t UdpSocket::LocalPort() const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) < 0)
        ThrowErrno("cannot read the UDP port");
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

std::optional<UdpDatagram> UdpSocket::Receive()
{
    std::array<char, RECEIVE_LIMIT> buffer;
    while (Wait(POLLIN)) {
        UdpDatagram datagram;
        // recvfrom reads this as the room for the address and replaces it with the length used,
        // which SendTo later passes back.
        datagram.fromLength = sizeof datagram.from;
        const ssize_t received = ::recvfrom(m_fd, buffer.data(), buffer.size(), 0,
                                            reinterpret_cast<sockaddr*>(&datagram.from), &datagram.fromLength);
        if (received >= 0) {
            datagram.bytes.assign(buffer.data(), static_cast<std::size_t>(received));
            return datagram;
        }
        // Readiness can be gone again by the time of the read, so a transient error returns to the
        // wait.
        if (!Transient(errno))
            ThrowErrno("cannot receive");
    }
    return std::nullopt;
}

UdpSocket::SendOutcome UdpSocket::SendTo(std::string_view bytes, const UdpDatagram& request)
{
    for (;;) {
        if (::sendto(m_fd, bytes.data(), bytes.size(), 0, &request.Sender(), request.fromLength) >= 0)
            return SendOutcome::Sent;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return SendOutcome::Failed;
        // The buffer is full: wait for room, then try the same datagram again.
        if (!Wait(POLLOUT))
            return SendOutcome::Cancelled;
    }
}

void UdpSocket::Cancel()
{
    // The byte is never read: the pipe stays readable, so every later wait ends at once too.
    const char wake = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(m_wakeWrite, &wake, 1);
}

bool UdpSocket::Wait(short events)
{
    for (;;) {
        pollfd fds[2] = {{m_fd, events, 0}, {m_wakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno("cannot wait on the UDP socket");
        }
        // The pipe is looked at first, so cancellation wins even when a datagram is waiting.
        if (fds[1].revents != 0)
            return false;
        // poll also reports error conditions that were not asked for; they count as ready, and the
        // next socket call fetches the error.
        if (fds[0].revents != 0)
            return true;
    }
}

} // namespace Corvane::DebugUtil
