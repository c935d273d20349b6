// Whom the log server answers, address by address, and its options as the settings give them.
#include "diagnostics/log_server_options.h"
#include "diagnostics/sender_allow_list.h"

#include "core/ini_read.h"
#include "tests/support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>
#include <vector>

using Corvane::Common::IniRead;
using Corvane::DebugUtil::LogServerOptions;
using Corvane::DebugUtil::SenderAllowList;

namespace {

// The address as a socket would report its sender: IPv4, or IPv6 (IPv4-mapped ones included).
bool Allows(const SenderAllowList& list, const std::string& address)
{
    sockaddr_in6 v6{};
    if (::inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        return list.Allows(reinterpret_cast<const sockaddr&>(v6));
    }
    sockaddr_in v4{};
    // Text of neither family fails the test at this check, yet the function goes on and asks about
    // the zeroed address, so the result of such a call means nothing.
    EXPECT_EQ(::inet_pton(AF_INET, address.c_str(), &v4.sin_addr), 1) << address;
    v4.sin_family = AF_INET;
    return list.Allows(reinterpret_cast<const sockaddr&>(v4));
}

TEST(SenderAllowList, TheDefaultListsLoopbackAlwaysAndPrivateRangesOutsideShipping)
{
    struct Case {
        const char* address;
        bool outsideShipping;
        bool shipping;
    };
    const Case cases[] = {
        {"127.0.0.1", true, true},      {"127.255.0.9", true, true},    {"::1", true, true},
        {"::ffff:127.0.0.2", true, true},
        {"10.20.30.40", true, false},   {"172.16.0.1", true, false},    {"172.31.255.255", true, false},
        {"172.32.0.1", false, false},   {"172.15.255.255", false, false}, {"192.168.1.7", true, false},
        {"192.169.0.1", false, false},  {"169.254.3.4", true, false},   {"fd00::2", true, false},
        {"fc00::1", true, false},       {"fe80::1", true, false},       {"febf::1", true, false},
        {"fec0::1", false, false},      {"::ffff:10.0.0.1", true, false},
        {"8.8.8.8", false, false},      {"2001:db8::1", false, false},  {"::ffff:8.8.8.8", false, false},
        {"::2", false, false},
    };
    // The argument says whether the build is a shipping one: false adds the private and link-local
    // ranges to loopback.
    const SenderAllowList development = SenderAllowList::Default(false);
    const SenderAllowList shipping = SenderAllowList::Default(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(Allows(development, c.address), c.outsideShipping);
        EXPECT_EQ(Allows(shipping, c.address), c.shipping);
    }
}

TEST(SenderAllowList, AListOfAddressesAndPrefixesLeavesOutWhatIsNeither)
{
    std::vector<std::string> refused;
    // The blanks around an entry and the empty entry between two commas are tolerated; neither
    // shows up in `refused`.
    const SenderAllowList list = SenderAllowList::Parse(
        " 192.168.4.0/22 ,10.1.2.3,, bogus, 10.0.0.0/33, 2001:db8::/32, 10.0.0.0/, 10.0.0.0/x8, ::/0x", refused);

    // Refused entries come back trimmed and in the order of the text. A prefix length must be a
    // whole number that fits the family: 33 exceeds IPv4's 32 bits, and "0x" fails on its trailing
    // letter.
    EXPECT_THAT(refused, ::testing::ElementsAre("bogus", "10.0.0.0/33", "10.0.0.0/", "10.0.0.0/x8", "::/0x"));
    struct Case {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        {"192.168.4.1", true},  {"192.168.7.255", true}, {"192.168.8.0", false}, {"10.1.2.3", true},
        {"10.1.2.4", false},    {"2001:db8:ff::1", true}, {"2001:db9::1", false}, {"127.0.0.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(Allows(list, c.address), c.allowed);
    }
    // A prefix of zero bits is a valid entry that compares nothing, so a public address passes.
    EXPECT_TRUE(Allows(SenderAllowList::Parse("0.0.0.0/0", refused), "203.0.113.9"));
}

TEST(LogServerOptions, TheSettingsGiveThePortAndTheSenders)
{
    struct Case {
        const char* name;
        const char* settings; // null: the settings were not read
        std::uint16_t port;
        bool answers10001; // 10.0.0.1, private
        bool answers127001;
        const char* warning;
    };
    const Case cases[] = {
        {"no settings", nullptr, 36677, false, true, nullptr},
        {"no keys", "[GAME]\nMode=Development\n", 36677, true, true, nullptr},
        {"Shipping", "[GAME]\nMode=Shipping\n", 36677, false, true, nullptr},
        {"a port", "[DEBUG]\nLogServerPort=4100\n", 4100, true, true, nullptr},
        {"any free port", "[DEBUG]\nLogServerPort=0\n", 0, true, true, nullptr},
        {"an empty port", "[DEBUG]\nLogServerPort=\n", 36677, true, true, nullptr},
        {"a port out of range", "[DEBUG]\nLogServerPort=70000\n", 36677, true, true,
         "DEBUG LogServerPort \"70000\" is no port number; the log server uses 36677."},
        {"a port that is no number", "[DEBUG]\nLogServerPort=-1\n", 36677, true, true,
         "DEBUG LogServerPort \"-1\" is no port number; the log server uses 36677."},
        {"an allow-list", "[GAME]\nMode=Shipping\n[DEBUG]\nLogServerAllow=10.0.0.0/8\n", 36677, true, false, nullptr},
        {"an empty allow-list is the default", "[GAME]\nMode=Shipping\n[DEBUG]\nLogServerAllow=\n", 36677, false,
         true, nullptr},
        {"a refused entry", "[DEBUG]\nLogServerAllow=10.0.0.1, localhost\n", 36677, true, false,
         "DEBUG LogServerAllow: \"localhost\" is no address or prefix; it is left out."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture per row keeps one row's warnings out of the next row's comparison.
        const CorvaneTest::LogCapture log;
        const auto settings = c.settings ? IniRead::ParseText(c.settings) : nullptr;

        const LogServerOptions options = LogServerOptions::FromSettings(settings.get());

        EXPECT_EQ(options.port, c.port);
        EXPECT_EQ(Allows(options.allowed, "10.0.0.1"), c.answers10001);
        EXPECT_EQ(Allows(options.allowed, "127.0.0.1"), c.answers127001);
        const std::vector<std::string> warnings = log.Messages(engine::LogType::Warning);
        // The whole list is compared, so a row without a warning also fails when something
        // unexpected is logged.
        EXPECT_EQ(warnings, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }
}

} // namespace
