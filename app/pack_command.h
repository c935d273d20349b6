// `corvane pack`: packs a folder of Lua sources into a "BuiltInData" archive.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace Corvane::App {

// Returns the process exit status (app/exit_status.h); what went wrong goes to `err`.
int Pack(const std::filesystem::path& sourceFolder, const std::filesystem::path& archivePath, std::ostream& out,
         std::ostream& err);

} // namespace Corvane::App
