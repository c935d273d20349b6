// A client of the log server: one request from 127.0.0.1 (or another loopback address) and the datagrams of the
// reply, gathered with a time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CorvaneTest {

struct LogServerReply {
    // Every datagram that came back, in order: the 4-byte count first.
    std::vector<std::string> datagrams;

    // The count datagram read as a signed 32-bit little-endian number; nullopt without one of 4 bytes.
    std::optional<std::int32_t> Count() const;
    // The datagrams after the count, joined.
    std::string Content() const;
    // The sizes of all datagrams, the count's 4 first.
    std::vector<std::size_t> Sizes() const;
};

// Sends `command` from an ephemeral port of `from` to 127.0.0.1:port and gathers datagrams until the count is
// met (with one empty datagram for no content) or `limit` has passed, then waits a little more for strays.
LogServerReply RequestFromLogServer(std::uint16_t port, std::string_view command, const std::string& from = "127.0.0.1",
                                    std::chrono::milliseconds limit = std::chrono::seconds(2));

} // namespace CorvaneTest
