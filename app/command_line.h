// The `corvane` command line: picks the command and reports usage errors.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace Corvane::App {

// `args` without the program name. Returns the process exit status (app/exit_status.h).
int RunCommandLine(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace Corvane::App
