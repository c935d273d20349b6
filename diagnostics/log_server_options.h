// Where the log server listens and whom it answers, from the system settings.
#pragma once

#include "diagnostics/sender_allow_list.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace Corvane::Common {
class IniRead;
}

namespace Corvane::DebugUtil {

struct LogServerOptions {
    static constexpr std::uint16_t DEFAULT_PORT = 36677;

    // 0: a free port the system picks.
    std::uint16_t port = DEFAULT_PORT;
    // Loopback only unless the settings say more.
    SenderAllowList allowed = SenderAllowList::Default(true);

    // DEBUG LogServerPort (absent or empty: 36677); DEBUG LogServerAllow, which when not empty replaces the default
    // list of SenderAllowList::Default for GAME Mode. Null settings (not read): port 36677, loopback only. A value
    // that does not read is logged as a warning and its default kept; refused allow-list entries are logged and left
    // out.
    static LogServerOptions FromSettings(const Common::IniRead* settings);

    // A port number, 0 to 65535, written in decimal digits only.
    static std::optional<std::uint16_t> ParsePort(std::string_view text);
};

} // namespace Corvane::DebugUtil
