// Time stamps of error-log lines set aside for comparisons.
#include "tests/diagnostics/error_log_test_support.h"

#include <regex>
#include <sstream>

namespace CorvaneTest {

// Replaces the time stamp at the head of each line with a fixed mark, so that whole logs compare
// as plain text.
std::string Unstamped(const std::string& text)
{
    static const std::regex stamp(R"(^\[\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3}\] )");
    std::istringstream lines(text);
    std::string result;
    for (std::string line; std::getline(lines, line);) {
        result += std::regex_replace(line, stamp, "[stamp] ", std::regex_constants::format_first_only);
        // The end is reached here only by a last line without a line feed, so "a" gains none.
        if (!lines.eof())
            result += '\n';
    }
    return result;
}

} // namespace CorvaneTest
