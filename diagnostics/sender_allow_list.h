// Which senders the log server answers: IPv4 and IPv6 addresses and prefixes.
#pragma once

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::DebugUtil {

class SenderAllowList {
public:
    // Loopback (127.0.0.0/8, ::1) always; outside "Shipping" also the private and link-local ranges (10.0.0.0/8,
    // 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16, fc00::/7, fe80::/10).
    static SenderAllowList Default(bool shipping);

    // Comma-separated entries, blanks around each ignored, empty entries skipped; the entries that are no address or
    // prefix are left out and listed in `refused`.
    static SenderAllowList Parse(std::string_view list, std::vector<std::string>& refused);

    // "10.1.2.3", "10.0.0.0/8", "::1", "fe80::/10". False, and nothing added, for anything else.
    bool Add(std::string_view entry);

    // An IPv4 sender that reaches an IPv6 socket (::ffff:a.b.c.d) is matched as the IPv4 address.
    bool Allows(const sockaddr& sender) const;

private:
    struct Prefix {
        int family = 0;
        std::array<std::uint8_t, 16> bytes{};
        int bits = 0;
    };

    std::vector<Prefix> m_prefixes;
};

} // namespace Corvane::DebugUtil
