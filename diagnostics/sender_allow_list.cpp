// Address prefixes parsed with inet_pton and matched bit by bit.
#include "diagnostics/sender_allow_list.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstring>

namespace Corvane::DebugUtil {

namespace {

// Decides whether a socket address falls under a list of IPv4 and IPv6 prefixes. Default and Parse
// both build a list by handing text entries to Add, which turns each into a family, address bytes
// and a bit count. Allows then compares a sender with the stored prefixes until one matches, so a
// list without entries matches nobody, and the order of entries does not change the answer.
constexpr const char* LOOPBACK[] = {"127.0.0.0/8", "::1"};
constexpr const char* PRIVATE_AND_LINK_LOCAL[] = {"10.0.0.0/8",     "172.16.0.0/12", "192.168.0.0/16",
                                                  "169.254.0.0/16", "fc00::/7",      "fe80::/10"};

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool SameLeadingBits(const std::uint8_t* a, const std::uint8_t* b, int bits)
{
    const int whole = bits / 8;
    if (std::memcmp(a, b, static_cast<std::size_t>(whole)) != 0)
        return false;
    const int rest = bits % 8;
    // A full-length prefix has to end here: at 32 or 128 bits, index `whole` would lie past the
    // address.
    if (rest == 0)
        return true;
    const auto mask = static_cast<std::uint8_t>(0xFF << (8 - rest));
    return (a[whole] & mask) == (b[whole] & mask);
}

} // namespace

SenderAllowList SenderAllowList::Default(bool shipping)
{
    SenderAllowList list;
    for (const char* entry : LOOPBACK)
        list.Add(entry);
    if (!shipping) {
        for (const char* entry : PRIVATE_AND_LINK_LOCAL)
            list.Add(entry);
    }
    return list;
}

SenderAllowList SenderAllowList::Parse(std::string_view list, std::vector<std::string>& refused)
{
    SenderAllowList allowed;
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view entry = Trimmed(list.substr(0, comma));
        // Without a comma the whole rest was the entry, and emptying the list ends the loop.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        if (!entry.empty() && !allowed.Add(entry))
            refused.emplace_back(entry);
    }
    return allowed;
}

bool SenderAllowList::Add(std::string_view entry)
{
    const auto slash = entry.find('/');
    const std::string address(entry.substr(0, slash));
    Prefix prefix;
    int maxBits = 0;
    if (::inet_pton(AF_INET, address.c_str(), prefix.bytes.data()) == 1) {
        prefix.family = AF_INET;
        maxBits = 32;
    } else if (::inet_pton(AF_INET6, address.c_str(), prefix.bytes.data()) == 1) {
        prefix.family = AF_INET6;
        maxBits = 128;
    } else {
        return false;
    }
    prefix.bits = maxBits;
    if (slash != std::string_view::npos) {
        const std::string_view digits = entry.substr(slash + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix.bits);
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() || prefix.bits < 0 ||
            prefix.bits > maxBits)
            return false;
    }
    m_prefixes.push_back(prefix);
    return true;
}

bool SenderAllowList::Allows(const sockaddr& sender) const
{
    int family = sender.sa_family;
    const std::uint8_t* bytes = nullptr;
    if (family == AF_INET) {
        bytes = reinterpret_cast<const std::uint8_t*>(&reinterpret_cast<const sockaddr_in&>(sender).sin_addr);
    } else if (family == AF_INET6) {
        const in6_addr& address = reinterpret_cast<const sockaddr_in6&>(sender).sin6_addr;
        bytes = address.s6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&address)) {
            family = AF_INET;
            // The IPv4 address is the last 4 of the 16 bytes, so such a sender is held against
            // IPv4 prefixes only.
            bytes += 12;
        }
    } else {
        return false;
    }
    for (const Prefix& prefix : m_prefixes) {
        if (prefix.family == family && SameLeadingBits(bytes, prefix.bytes.data(), prefix.bits))
            return true;
    }
    return false;
}

} // namespace Corvane::DebugUtil
