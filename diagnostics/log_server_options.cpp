// The log server's settings and their defaults.
#include "diagnostics/log_server_options.h"

#include "core/ini_read.h"

#include "engine/log.h"

#include <fmt/format.h>

#include <charconv>
#include <string>
#include <vector>

namespace Corvane::DebugUtil {

// Builds the log server's options from the DEBUG settings, starting from the defaults and
// replacing the port and the allow-list independently, so a bad port does not stop the list from
// being read.
LogServerOptions LogServerOptions::FromSettings(const Common::IniRead* settings)
{
    LogServerOptions options;
    if (settings == nullptr)
        return options;
    if (const auto port = settings->GetString("DEBUG", "LogServerPort"); port && !port->empty()) {
        if (const auto parsed = ParsePort(*port))
            options.port = *parsed;
        else
            engine::Log::Warning(fmt::format("DEBUG LogServerPort \"{0}\" is no port number; the log server uses {1}.",
                                             *port, DEFAULT_PORT));
    }
    const auto allow = settings->GetString("DEBUG", "LogServerAllow");
    if (!allow || allow->empty()) {
        // A missing Mode compares unequal to "Shipping" and so gets the list for other modes.
        options.allowed = SenderAllowList::Default(settings->GetString("GAME", "Mode") == "Shipping");
        return options;
    }
    std::vector<std::string> refused;
    // The parsed list stands even if entries were refused; the default is not brought back.
    options.allowed = SenderAllowList::Parse(*allow, refused);
    for (const std::string& entry : refused)
        engine::Log::Warning(fmt::format("DEBUG LogServerAllow: \"{0}\" is no address or prefix; it is left out.", entry));
    return options;
}

std::optional<std::uint16_t> LogServerOptions::ParsePort(std::string_view text)
{
    std::uint16_t port = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, port);
    // "70000" fails as out of range, "-1" as no unsigned number, and "80x" because parsing stops
    // before the x.
    if (text.empty() || error != std::errc() || last != end)
        return std::nullopt;
    return port;
}

} // namespace Corvane::DebugUtil
