// One entry of "error.log" as text: "[MM/dd/yyyy HH:mm:ss.fff] [TYPE]: message", a line end, then the stack trace of
// an error, assert or exception.
#pragma once

#include "engine/log.h"

#include <chrono>
#include <string>

namespace Corvane::DebugUtil {

// What a logging thread hands to the writer: the entry and when it was logged; the text is made on the writer.
struct PendingLogEntry {
    engine::LogType type = engine::LogType::Warning;
    std::string message;
    std::string stackTrace;
    std::chrono::system_clock::time_point time;
};

// Whether the error log keeps entries of the type: warnings, errors, asserts and exceptions, not plain info.
bool IsErrorLogType(engine::LogType type);

// Appends the entry's lines. The time is local, in one fixed form whatever the locale (month/day/year, 24-hour
// clock); the type in capitals. A warning carries no stack trace; a trace without a final line end gets one, so the
// next entry starts on a line of its own.
void AppendErrorLogLine(std::string& text, const PendingLogEntry& entry);

} // namespace Corvane::DebugUtil
