// The `corvane` command line: picks the command and reports usage errors.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace Corvane::App {

// Exit code of a command line that names no valid command.
constexpr int EXIT_USAGE = 2;

// `args` without the program name. Returns the process exit code.
int RunCommandLine(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace Corvane::App
