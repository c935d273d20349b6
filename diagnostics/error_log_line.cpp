// The text of one error-log entry.
#include "diagnostics/error_log_line.h"

#include <fmt/format.h>

#include <ctime>
#include <iterator>
#include <string_view>

namespace Corvane::DebugUtil {

namespace {

std::string_view UpperCaseName(engine::LogType type)
{
    switch (type) {
    case engine::LogType::Error: return "ERROR";
    case engine::LogType::Assert: return "ASSERT";
    case engine::LogType::Warning: return "WARNING";
    case engine::LogType::Exception: return "EXCEPTION";
    case engine::LogType::Log: break;
    }
    return "LOG";
}

} // namespace

bool IsErrorLogType(engine::LogType type)
{
    switch (type) {
    case engine::LogType::Error:
    case engine::LogType::Assert:
    case engine::LogType::Warning:
    case engine::LogType::Exception: return true;
    case engine::LogType::Log: return false;
    }
    return false;
}

void AppendErrorLogLine(std::string& text, const PendingLogEntry& entry)
{
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(entry.time);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(entry.time.time_since_epoch()).count() % 1000;
    fmt::format_to(std::back_inserter(text), "[{:02}/{:02}/{:04} {:02}:{:02}:{:02}.{:03}] [{}]: {}\n",
                   local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                   milliseconds, UpperCaseName(entry.type), entry.message);
    if (entry.type == engine::LogType::Warning || entry.stackTrace.empty())
        return;
    text += entry.stackTrace;
    if (entry.stackTrace.back() != '\n')
        text += '\n';
}

} // namespace Corvane::DebugUtil
