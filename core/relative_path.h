// Confinement of relative paths that come from outside (Lua, data files) to the folder they are joined to.
#pragma once

#include <string_view>

namespace Corvane::Common {

// True when `path` is relative (no leading "/" or "\") and has no ".." segment between "/" or "\" separators, so
// joined to a folder it names something inside that folder.
bool IsConfinedRelativePath(std::string_view path);

} // namespace Corvane::Common
