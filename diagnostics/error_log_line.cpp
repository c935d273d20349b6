// The text of one error-log entry.
#include "diagnostics/error_log_line.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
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
    // Log leaves the switch to share the final return with values outside the enumeration.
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
    // localtime_r fills a caller-owned struct, so threads do not share a result as they would with
    // localtime.
    localtime_r(&seconds, &local);
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(entry.time.time_since_epoch()).count() % 1000;
    // The fixed part into a buffer of its own: formatting through the string's back inserter costs several times more.
    char head[64];
    // tm_mon counts from 0 and tm_year from 1900, so 2 and 125 print as 03 and 2025. The longest
    // usual head, with EXCEPTION, takes 39 of the 64 characters.
    const auto written = fmt::format_to_n(head, sizeof head, "[{:02}/{:02}/{:04} {:02}:{:02}:{:02}.{:03}] [{}]: ",
                                       local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour,
                                       local.tm_min, local.tm_sec, milliseconds, UpperCaseName(entry.type));
    // written.size is the length the full text needs, which may exceed the buffer, so the copy is
    // capped at what head holds.
    text.append(head, std::min(written.size, sizeof head));
    text += entry.message;
    text += '\n';
    // This return also guards the back() call below, which needs a trace that is not empty.
    if (entry.type == engine::LogType::Warning || entry.stackTrace.empty())
        return;
    text += entry.stackTrace;
    if (entry.stackTrace.back() != '\n')
        text += '\n';
}

} // namespace Corvane::DebugUtil
