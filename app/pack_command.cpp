// `corvane pack`: packs a folder of Lua sources into a "BuiltInData" archive.
#include "app/pack_command.h"

#include "app/exit_status.h"

#include "lua/lua_archive.h"

#include <exception>
#include <ostream>
#include <system_error>

namespace Corvane::App {

// Checks both paths first, then lets PackLuaFolder do the packing and reads the number of modules
// it returns. The order matters: the source folder is tested before a folder for the archive is
// made, so a mistyped source leaves nothing behind. Problems end in a message on err and
// EXIT_BAD_INPUT, whether found by a check or thrown by the packing.
int Pack(const std::filesystem::path& sourceFolder, const std::filesystem::path& archivePath, std::ostream& out,
         std::ostream& err)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The std::error_code overload gives false for a missing or unreadable path instead of
    // throwing, as this check stands outside the try block.
    if (!fs::is_directory(sourceFolder, error)) {
        err << "corvane: Lua source folder not found: " << sourceFolder.string() << '\n';
        return EXIT_BAD_INPUT;
    }
    if (fs::is_directory(archivePath, error)) {
        err << "corvane: the archive " << archivePath.string() << " is a folder: name the archive file itself\n";
        return EXIT_BAD_INPUT;
    }
    if (archivePath.has_parent_path())
        fs::create_directories(archivePath.parent_path(), error);
    if (error) {
        err << "corvane: cannot write the archive " << archivePath.string() << ": " << error.message() << '\n';
        return EXIT_BAD_INPUT;
    }
    try {
        const std::size_t modules = PackLuaFolder(sourceFolder, archivePath);
        // The archive writer leaves no file for an empty archive, and a program without modules cannot start.
        if (modules == 0) {
            err << "corvane: no .lua files in " << sourceFolder.string() << '\n';
            return EXIT_BAD_INPUT;
        }
        out << "Packed " << modules << " Lua modules into " << archivePath.string() << '\n';
        return EXIT_OK;
    } catch (const std::exception& exception) {
        err << "corvane: cannot pack " << sourceFolder.string() << ": " << exception.what() << '\n';
        return EXIT_BAD_INPUT;
    }
}

} // namespace Corvane::App
