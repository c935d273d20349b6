// `corvane api-doc`: writes the Lua API reference of every host registration as Markdown.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace Corvane::App {

// Where the reference goes when no path is given, relative to the working folder.
inline const std::filesystem::path DEFAULT_API_DOC = "docs/lua-api.md";

// Registers the host types into a fresh Lua state and writes their reference to `target` (its folder is made when
// missing). Returns the process exit code; what went wrong goes to `err`.
int ApiDoc(const std::filesystem::path& target, std::ostream& out, std::ostream& err);

} // namespace Corvane::App
