// `corvane pack`: packs a folder of Lua sources into a "BuiltInData" archive.
#include "app/pack_command.h"

#include "lua/lua_archive.h"

#include <exception>
#include <ostream>
#include <system_error>

namespace Corvane::App {

int Pack(const std::filesystem::path& sourceFolder, const std::filesystem::path& archivePath, std::ostream& out,
         std::ostream& err)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(sourceFolder, error)) {
        err << "corvane: Lua source folder not found: " << sourceFolder.string() << '\n';
        return 1;
    }
    try {
        if (archivePath.has_parent_path())
            fs::create_directories(archivePath.parent_path());
        const std::size_t modules = PackLuaFolder(sourceFolder, archivePath);
        // The archive writer leaves no file for an empty archive, and a program without modules cannot start.
        if (modules == 0) {
            err << "corvane: no .lua files in " << sourceFolder.string() << '\n';
            return 1;
        }
        out << "Packed " << modules << " Lua modules into " << archivePath.string() << '\n';
        return 0;
    } catch (const std::exception& exception) {
        err << "corvane: cannot pack " << sourceFolder.string() << ": " << exception.what() << '\n';
        return 1;
    }
}

} // namespace Corvane::App
