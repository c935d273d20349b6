// Confinement of relative paths to their folder.
#include "core/relative_path.h"

#include <filesystem>

namespace Corvane::Common {

bool IsConfinedRelativePath(std::string_view path)
{
    if (!path.empty() && (path.front() == '/' || path.front() == '\\'))
        return false;
    if (std::filesystem::path(path).is_absolute())
        return false;
    // Both separators count: a path written for another platform must not escape either.
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace Corvane::Common
