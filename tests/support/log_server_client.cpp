// The log server's client on a plain POSIX UDP socket.
#include "tests/support/log_server_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace CorvaneTest {

namespace {

using Clock = std::chrono::steady_clock;

// Sends one command over UDP and gathers the answer into a LogServerReply. RequestFromLogServer
// adds each datagram and asks Complete, which compares the announced count with the content so
// far. Once they agree, the deadline becomes this short wait, so surplus datagrams still show up
// in the reply.
constexpr std::chrono::milliseconds STRAYS{100};

sockaddr_in Loopback(const std::string& address, std::uint16_t port)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1)
        throw std::invalid_argument("not an IPv4 address: " + address);
    return socketAddress;
}

bool Complete(const LogServerReply& reply)
{
    const auto count = reply.Count();
    // Two datagrams are needed even for a count of 0, whose content is one empty datagram.
    if (!count || reply.datagrams.size() < 2)
        return false;
    // With a count of 5, "abc" is not enough and "abc" plus "de" is. A negative count turns into a
    // huge size, so the request runs to its limit.
    return reply.Content().size() >= static_cast<std::size_t>(*count);
}

} // namespace

std::optional<std::int32_t> LogServerReply::Count() const
{
    if (datagrams.empty() || datagrams.front().size() != 4)
        return std::nullopt;
    std::uint32_t bits = 0;
    // Starts at the highest byte: 2C 01 00 00 gives 0x012C = 300. The cast keeps bytes above 7F
    // from being sign-extended.
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(datagrams.front()[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(bits);
}

std::string LogServerReply::Content() const
{
    if (datagrams.size() < 2)
        return {};
    return std::accumulate(datagrams.begin() + 1, datagrams.end(), std::string());
}

std::vector<std::size_t> LogServerReply::Sizes() const
{
    std::vector<std::size_t> sizes;
    for (const std::string& datagram : datagrams)
        sizes.push_back(datagram.size());
    return sizes;
}

LogServerReply RequestFromLogServer(std::uint16_t port, std::string_view command, const std::string& from,
                                    std::chrono::milliseconds limit)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("no UDP socket");
    const sockaddr_in local = Loopback(from, 0);
    const sockaddr_in server = Loopback("127.0.0.1", port);
    // Binding first fixes the source address the server sees; port 0 lets the system pick a free
    // one.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0 ||
        ::sendto(fd, command.data(), command.size(), 0, reinterpret_cast<const sockaddr*>(&server), sizeof server) < 0) {
        ::close(fd);
        throw std::runtime_error("cannot send to the log server: " + std::string(std::strerror(errno)));
    }
    LogServerReply reply;
    Clock::time_point end = Clock::now() + limit;
    bool complete = false;
    // Larger than any UDP payload over IPv4, so no datagram is cut.
    std::array<char, 65536> buffer;
    for (;;) {
        // Recomputed each round, so the limit covers the whole reply and not each datagram.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            break;
        const ssize_t received = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (received < 0)
            break;
        reply.datagrams.emplace_back(buffer.data(), static_cast<std::size_t>(received));
        // The deadline moves once only; otherwise each stray would extend the wait.
        if (!complete && Complete(reply)) {
            complete = true;
            end = Clock::now() + STRAYS;
        }
    }
    ::close(fd);
    // A timeout is not an error: the caller gets what arrived, possibly nothing.
    return reply;
}

} // namespace CorvaneTest
